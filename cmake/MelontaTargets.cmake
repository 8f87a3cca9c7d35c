# Helpers that keep each subsystem's CMakeLists short: a subsystem library is
# every .cpp in its folder, a test executable is every .cpp in its test folder.

# melonta_subsystem_library(NAME [LINKS targets...])
function(melonta_subsystem_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(melonta_${name} STATIC ${sources} ${headers})
    target_include_directories(melonta_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(melonta_${name} PUBLIC ${ARG_LINKS})
  else()
    # A subsystem whose code is not written yet still links as a name.
    add_library(melonta_${name} INTERFACE)
    target_include_directories(melonta_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(melonta_${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# melonta_test_suite(NAME [LINKS targets...]): one GoogleTest executable per
# test folder, run by CTest on Qt's offscreen platform with the generated data.
function(melonta_test_suite name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LINKS} melonta_testsupport GTest::gtest)
  target_compile_definitions(test_${name} PRIVATE
    MELONTA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    MELONTA_BIN_DIR="${MELONTA_DATA_OUTPUT_DIR}")
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MELONTA_DATA_DIR=${MELONTA_DATA_OUTPUT_DIR}"
    TIMEOUT 600)
endfunction()
