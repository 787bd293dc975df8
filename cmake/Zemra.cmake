# Helpers shared by the subsystem, test and benchmark folders.

# zemra_core_part(NAME [DEPENDS part...] [LIBS lib...] [EXCLUDE file...])
# One static library per core subsystem, built from every .cpp/.h in
# src/core/<NAME> except the EXCLUDE files (names inside that folder, built
# elsewhere). The umbrella target zemra_core links them all.
function(zemra_core_part name)
  cmake_parse_arguments(P "" "" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  foreach(x ${P_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${x})
  endforeach()
  add_library(zemra_${name} STATIC ${srcs})
  target_include_directories(zemra_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src/core)
  target_compile_definitions(zemra_${name} PUBLIC ZEMRA_VERSION_TEXT="${ZEMRA_VERSION_TEXT}")
  set(deps)
  foreach(d ${P_DEPENDS})
    list(APPEND deps zemra_${d})
  endforeach()
  target_link_libraries(zemra_${name} PUBLIC Qt6::Core ${deps} ${P_LIBS})
endfunction()

# zemra_add_tests(DIR LIBS lib...)
# Every tst_*.cpp in DIR becomes one QtTest program registered with CTest.
function(zemra_add_tests)
  cmake_parse_arguments(T "" "" "LIBS;ENV" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(target ${dir}_${n})
    add_executable(${target} ${t} ${helpers})
    target_link_libraries(${target} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE
        ZEMRA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
        ZEMRA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        ZEMRA_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  endforeach()
endfunction()
