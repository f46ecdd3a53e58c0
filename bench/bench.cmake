# The benchmarks and their data generators: built with the project, never run by CI.
add_executable(gerar_planilhas_nfe ${CMAKE_CURRENT_SOURCE_DIR}/gerar_planilhas_nfe.cpp)
target_link_libraries(gerar_planilhas_nfe PRIVATE arbenta_core)

add_executable(bench_processador ${CMAKE_CURRENT_SOURCE_DIR}/bench_processador.cpp)
target_link_libraries(bench_processador PRIVATE arbenta_processador arbenta_platform)
if(WIN32)
  target_link_libraries(bench_processador PRIVATE psapi)
endif()

# The key-file import of the MDF-e and CT-e tabs (writes its own files).
add_executable(bench_importacao_chaves ${CMAKE_CURRENT_SOURCE_DIR}/bench_importacao_chaves.cpp)
target_link_libraries(bench_importacao_chaves PRIVATE arbenta_consulta)

# The NF-e detail page readers on a generated page of about 5 MB.
add_executable(bench_consulta ${CMAKE_CURRENT_SOURCE_DIR}/bench_consulta.cpp)
target_link_libraries(bench_consulta PRIVATE arbenta_consulta)

# The batch reports of the MDF-e and CT-e tabs for a 300-key batch.
add_executable(bench_relatorios_consulta ${CMAKE_CURRENT_SOURCE_DIR}/bench_relatorios_consulta.cpp)
target_link_libraries(bench_relatorios_consulta PRIVATE arbenta_consulta)

# The start with a large register: the store loaded and the main window shown.
add_executable(bench_inicio ${CMAKE_CURRENT_SOURCE_DIR}/bench_inicio.cpp)
target_link_libraries(bench_inicio PRIVATE arbenta_gui)
