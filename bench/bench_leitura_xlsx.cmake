# Peak memory of reading hostile workbooks (register import, every cell of every sheet, key list). It
# writes its workbooks with the tests' helpers, so it exists only in a build with the tests.
if(ARBENTA_TESTS AND NOT WIN32)
  add_executable(bench_leitura_xlsx ${CMAKE_CURRENT_SOURCE_DIR}/bench_leitura_xlsx.cpp)
  target_link_libraries(bench_leitura_xlsx PRIVATE arbenta_cadastro arbenta_consulta arbenta_xlsx arbenta_test_support)
endif()
