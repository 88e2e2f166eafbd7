# Helpers shared by every folder's CMakeLists.

# sorvane_core_library(NAME SOURCES... [ALSO_LINKS LIBS...] [ONLY_LINKS LIBS...]): a static
# library that may link QtCore, the other core libraries, zlib and expat, and the libraries
# ALSO_LINKS adds; ONLY_LINKS names the whole list instead. Anything else is refused when the
# project is generated, so a layer never picks up a dependency by accident.
function(sorvane_core_library name)
    cmake_parse_arguments(L "" "" "ALSO_LINKS;ONLY_LINKS" ${ARGN})
    add_library(${name} STATIC ${L_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(L_ONLY_LINKS)
        set(allowed ${L_ONLY_LINKS})
    else()
        set(allowed Qt6::Core sorvane_system sorvane_dataset ZLIB::ZLIB EXPAT::EXPAT ${L_ALSO_LINKS})
    endif()
    # Deferred arguments are evaluated when the call runs, so the names are spliced in now.
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _sorvane_check_core_links [[${name}]] [[${allowed}]])")
endfunction()

function(_sorvane_check_core_links name allowed)
    get_target_property(libs ${name} LINK_LIBRARIES)
    get_target_property(ilibs ${name} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
        if(lib AND NOT lib IN_LIST allowed AND NOT lib MATCHES "^\\$<LINK_ONLY:")
            list(JOIN allowed ", " names)
            message(FATAL_ERROR "${name} may link ${names} only, not ${lib}")
        endif()
    endforeach()
endfunction()

# sorvane_add_test(NAME SOURCES... LIBS... [GUI]): one Qt Test executable registered with
# CTest. Every test links the shared test support (tests/common), GUI tests its modal answers
# too; GUI tests get the offscreen platform from CTest itself.
function(sorvane_add_test name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} sorvane_testsupport Qt6::Test)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        SORVANE_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        SORVANE_SAMPLE_DATA="${PROJECT_SOURCE_DIR}/data")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    if(T_GUI)
        target_link_libraries(${name} PRIVATE sorvane_testsupport_gui)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
