# Helpers shared by every folder of the project.

# Every loadable module; the tests depend on it, since they load modules at run time.
add_custom_target(zr_all_modules)

# zr_add_module(<name> [TEST] [LABEL <label>] SOURCES ... EXPORTS ... [LINK ...])
#
# One loadable module: build/bin/<name>.so (build/testbin/ for TEST modules),
# lower case without the lib prefix, exporting only the names in EXPORTS
# through a version script. Everything else is hidden, so that dlclose
# really unloads the module and a reload starts from fresh state.
function(zr_add_module name)
  cmake_parse_arguments(M "TEST" "LABEL" "SOURCES;EXPORTS;LINK" ${ARGN})
  string(TOLOWER ${name} lname)
  add_library(${name} MODULE ${M_SOURCES})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${lname}.exports)
  set(body "{\n  global:\n")
  foreach(sym ${M_EXPORTS})
    string(APPEND body "    ${sym};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${script} CONTENT "${body}")
  if(M_TEST)
    set(outdir ${ZR_TESTBIN_DIR})
    set(rpath "$ORIGIN/../bin")
  else()
    set(outdir ${ZR_BIN_DIR})
    set(rpath "$ORIGIN")
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${lname}
    LIBRARY_OUTPUT_DIRECTORY ${outdir}
    BUILD_RPATH "${rpath}" INSTALL_RPATH "${rpath}"
    LINK_DEPENDS ${script})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -fno-gnu-unique)
  endif()
  target_link_options(${name} PRIVATE -Wl,--version-script=${script} -Wl,--no-undefined -Wl,-z,defs)
  target_link_libraries(${name} PRIVATE ${M_LINK} zrwin zrinclude)
  add_dependencies(zr_all_modules ${name})

  # The module exports its interface names and nothing else.
  if(NOT M_LABEL)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" M_LABEL "${rel}")
    if(M_LABEL STREQUAL "tests")
      set(M_LABEL support)
    elseif(M_LABEL STREQUAL "standins")
      set(M_LABEL platform)
    endif()
  endif()
  add_test(NAME exports.${lname}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-exports.sh $<TARGET_FILE:${name}> ${M_EXPORTS})
  set_tests_properties(exports.${lname} PROPERTIES LABELS "${M_LABEL}")
endfunction()

# zr_add_gtest(<name> LABELS ... SOURCES ... [LINK ...])
#
# One GoogleTest program in build/tests/, its cases registered with CTest
# under the given labels. Every test program links the stand-in and the
# shared test helpers, and runs with the build's bin/ and testbin/ folders
# known to it (tests/common/zrtest.h).
function(zr_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LINK;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${ZR_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LINK} zrtestcommon zrwin zrinclude GTest::gtest_main GTest::gmock)
  # Modules are loaded by the tests at run time; build them before the tests run.
  add_dependencies(${name} zr_all_modules)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60)
  # The labels are set after discovery: PROPERTIES would split a list of them.
  # A test that does not map a Windows directory of its own starts in one of
  # the build tree's, never in the user's configuration folder.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_file}
    "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${T_LABELS}\" ENVIRONMENT \"ZRWIN_WINDIR=${CMAKE_BINARY_DIR}/testwindows/${name}\")\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()
