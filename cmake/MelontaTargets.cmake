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
# test file (tests/<folder>/test_<topic>.cpp becomes test_<folder>_<topic>),
# so a suite can be built and run on its own. CTest runs them on Qt's
# offscreen platform with the freshly generated notation data (never the
# copy beside the program, which running the editor writes settings into).
function(melonta_test_suite name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(src ${sources})
    get_filename_component(file ${src} NAME_WE)
    string(REGEX REPLACE "^test_" "" topic ${file})
    set(target test_${name}_${topic})
    add_executable(${target} ${src} ${helpers})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} melonta_testsupport GTest::gtest)
    target_compile_definitions(${target} PRIVATE
      MELONTA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      MELONTA_GENERATED_DATA_DIR="${MELONTA_GENERATED_DATA_DIR}")
    add_test(NAME ${name}.${topic} COMMAND ${target})
    set_tests_properties(${name}.${topic} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MELONTA_DATA_DIR=${MELONTA_GENERATED_DATA_DIR}"
      TIMEOUT 600)
  endforeach()
endfunction()
