# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build folder into a prefix emptied first, so that a file the
# install rules no longer write cannot linger from an earlier run and pass.
#   cmake -DBUILD_DIR=<build folder> -DSTAGE=<prefix> -P stage_install.cmake
file(REMOVE_RECURSE "${STAGE}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --prefix ${STAGE} failed: ${status}")
endif()
