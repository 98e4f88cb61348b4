# Warnings, sanitizers and Qt defines shared by every target of the project.
function(velmora_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Woverloaded-virtual)
    if(VELMORA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A unit's private record holding a type of the unit's anonymous namespace is only
        # flagged when several units are compiled as one.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_DISABLE_DEPRECATED_BEFORE=0x050E00
        QT_NO_FOREACH
        QT_USE_QSTRINGBUILDER)
    if(VELMORA_SANITIZE OR VELMORA_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(VELMORA_FUZZ)
        # Coverage for the fuzzer everywhere; only the fuzz targets link its main.
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# add_velmora_library(<name> ALIAS <Alias> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
function(add_velmora_library name)
    cmake_parse_arguments(ARG "" "ALIAS" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    if(ARG_ALIAS)
        add_library(Velmora::${ARG_ALIAS} ALIAS ${name})
    endif()
    # One spelling per header: "folder/name.h" from the project root.
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    velmora_target_defaults(${name})
endfunction()

# add_velmora_test(<name> SOURCES ... LIBS ... [GUI] [RESOURCE_LOCK <resource>] [WRAPPER <script>])
# Registers one Qt Test executable with CTest, linked with the test-support library
# (tests/support); every test runs headless. Tests that name the same RESOURCE_LOCK (a fixed
# port, say) never run at the same time under ctest -j. A WRAPPER shell script runs inside the
# isolated home and starts the executable given as its arguments.
function(add_velmora_test name)
    cmake_parse_arguments(ARG "GUI" "RESOURCE_LOCK;WRAPPER" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LIBS} Velmora::TestSupport)
    target_compile_definitions(${name} PRIVATE QT_FORCE_ASSERTS)
    velmora_target_defaults(${name})
    set(wrapper)
    if(ARG_WRAPPER)
        set(wrapper sh "${ARG_WRAPPER}")
    endif()
    add_test(NAME ${name}
        COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/isolated-test.sh" ${wrapper} $<TARGET_FILE:${name}>)
    set(env "QT_QPA_PLATFORM=offscreen")
    if(VELMORA_SANITIZE)
        list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
    endif()
    # The sanitizers make a run several times slower, and CI's machine may be busy: each build
    # gets a limit far above what its slowest test takes on an idle machine.
    set(timeout 300)
    if(VELMORA_SANITIZE OR VELMORA_FUZZ)
        set(timeout 1500)
        # Qt Test's own limit of 300 s a function would end a sanitized function that a busy
        # machine slows down before the executable's limit does.
        list(APPEND env "QTEST_FUNCTION_TIMEOUT=1500000")
    endif()
    # The label names the library folder, so that one library's tests can be run apart (ctest -L).
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout} LABELS "${folder}")
    if(ARG_RESOURCE_LOCK)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
endfunction()

# velmora_check_include_order(<folders>)
# Every library exports the project root as its include path, so an include of a later folder's
# header would compile and link; this stops the configure on the first file that has one.
function(velmora_check_include_order folders)
    set(later)
    set(offending)
    list(REVERSE folders)
    # From the last folder back: each folder may not include any folder after it.
    foreach(folder IN LISTS folders)
        if(later)
            list(JOIN later "|" later_alternatives)
            file(GLOB_RECURSE sources LIST_DIRECTORIES false
                "${PROJECT_SOURCE_DIR}/${folder}/*.h" "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
            list(SORT sources)
            foreach(source IN LISTS sources)
                file(STRINGS "${source}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${later_alternatives})/")
                foreach(hit IN LISTS hits)
                    file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${source}")
                    string(STRIP "${hit}" hit)
                    list(APPEND offending "  ${name}: ${hit}")
                endforeach()
            endforeach()
        endif()
        list(APPEND later ${folder})
    endforeach()
    if(offending)
        list(JOIN offending "\n" lines)
        message(FATAL_ERROR "A library folder includes a header of a folder after it in VELMORA_FOLDER_ORDER:\n${lines}")
    endif()
endfunction()
