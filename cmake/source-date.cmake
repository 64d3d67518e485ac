# SPDX-License-Identifier: MIT
# The time every artefact is dated by, so that two builds of one tree give
# the same bytes: SOURCE_DATE_EPOCH where it is set; else the time of the
# commit checked out; else, in a source release (no .git of its own), the
# time its files carry, which the release gives them from its commit.
# string(TIMESTAMP) and CPack read it from the environment.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE git_dirs
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    string(REPLACE "\n" ";" git_dirs "${git_dirs}")
    list(LENGTH git_dirs count)
    if(NOT failed AND count EQUAL 2)
      list(GET git_dirs 0 top)
    else()
      set(top "")
    endif()
    # A tree unpacked inside another checkout is not that checkout's commit.
    if(top STREQUAL CMAKE_SOURCE_DIR)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      # A new commit dates the next build anew.
      list(GET git_dirs 1 git_dir)
      if(EXISTS ${git_dir}/logs/HEAD)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
      endif()
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP ${CMAKE_SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
set(LUMO16_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
string(TIMESTAMP LUMO16_SOURCE_DATE "%Y-%m-%d" UTC)
