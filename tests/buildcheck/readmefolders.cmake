# The README's commands that name a build folder must name the one the script before them built:
# an install line pointing at another folder fails on a fresh machine.
file(READ "${SOURCE_DIR}/README.md" readme)
file(READ "${SOURCE_DIR}/scripts/run-merger.sh" merger_script)
file(READ "${SOURCE_DIR}/scripts/run-tests.sh" tests_script)

string(REGEX MATCH "build_dir=\\$\\{BUILD_DIR:-\"\\$root/([^\"]+)\"\\}" found "${merger_script}")
set(merger_folder "${CMAKE_MATCH_1}")
string(REGEX MATCH "build_dir=\\$\\{BUILD_DIR:-\"\\$root/([^\"]+)\"\\}" found "${tests_script}")
set(tests_folder "${CMAKE_MATCH_1}")
if(merger_folder STREQUAL "" OR tests_folder STREQUAL "")
    message(FATAL_ERROR "cannot find the build folders of scripts/run-merger.sh and scripts/run-tests.sh")
endif()

string(REGEX MATCHALL "cmake --install [^ \n`]+" installs "${readme}")
if(NOT installs)
    message(FATAL_ERROR "README.md shows no install command")
endif()
foreach(line IN LISTS installs)
    string(REGEX REPLACE "cmake --install " "" folder "${line}")
    if(NOT folder STREQUAL merger_folder)
        message(FATAL_ERROR "README.md: '${line}' installs from ${folder}/, but scripts/run-merger.sh builds the tool in ${merger_folder}/")
    endif()
endforeach()

# Test and benchmark commands run in the tests' folder, which run-tests.sh makes.
string(REGEX MATCHALL "cmake --build [^ \n`]+|cd [^ \n`]+ && ctest" builds "${readme}")
foreach(line IN LISTS builds)
    string(REGEX REPLACE "^(cmake --build |cd )([^ ]+).*$" "\\2" folder "${line}")
    if(NOT folder STREQUAL tests_folder AND NOT folder MATCHES "^build-(onebatch|fuzz)$")
        message(FATAL_ERROR "README.md: '${line}' uses ${folder}/, which no set-up command builds")
    endif()
endforeach()
message(STATUS "README build folders agree with the scripts")
