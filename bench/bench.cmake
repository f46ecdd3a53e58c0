# The processor's benchmark and its data generator: built with the project, never run by CI.
add_executable(gerar_planilhas_nfe ${CMAKE_CURRENT_SOURCE_DIR}/gerar_planilhas_nfe.cpp)
target_link_libraries(gerar_planilhas_nfe PRIVATE arbenta_core)

add_executable(bench_processador ${CMAKE_CURRENT_SOURCE_DIR}/bench_processador.cpp)
target_link_libraries(bench_processador PRIVATE arbenta_processador)
if(WIN32)
  target_link_libraries(bench_processador PRIVATE psapi)
endif()
