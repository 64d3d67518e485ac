# SPDX-License-Identifier: MIT
# Writes OUTPUT, the DOS package: a zip in the FreeDOS layout, with DOS
# names and DOS text (CR LF) for everything but the program itself.
#   APPINFO/LUMO16.LSM, BIN/LUMO16.COM, DOC/LUMO16/LUMO16.TXT,
#   DOC/LUMO16/LICENSE.TXT, DOC/LUMO16/SCENES/*.SCN
# Given: COM, SOURCE_DIR, VERSION, DATE (YYYY-MM-DD), OUTPUT, PYTHON,
# STAGE (a scratch folder, the current one: the zip's paths are relative
# to it).
file(REMOVE_RECURSE ${STAGE}/APPINFO ${STAGE}/BIN ${STAGE}/DOC)
file(MAKE_DIRECTORY ${STAGE}/APPINFO ${STAGE}/BIN ${STAGE}/DOC/LUMO16/SCENES)

function(copy_as_dos_text from to)
  file(READ ${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

set(LUMO16_VERSION ${VERSION})
set(LUMO16_DATE ${DATE})
configure_file(${SOURCE_DIR}/docs/dos/LUMO16.LSM.in ${STAGE}/LUMO16.LSM.LF @ONLY)
copy_as_dos_text(${STAGE}/LUMO16.LSM.LF ${STAGE}/APPINFO/LUMO16.LSM)
file(REMOVE ${STAGE}/LUMO16.LSM.LF)
file(COPY_FILE ${COM} ${STAGE}/BIN/LUMO16.COM)
configure_file(${SOURCE_DIR}/docs/dos/LUMO16.TXT.in ${STAGE}/LUMO16.TXT.LF @ONLY)
copy_as_dos_text(${STAGE}/LUMO16.TXT.LF ${STAGE}/DOC/LUMO16/LUMO16.TXT)
file(REMOVE ${STAGE}/LUMO16.TXT.LF)
copy_as_dos_text(${SOURCE_DIR}/LICENSE ${STAGE}/DOC/LUMO16/LICENSE.TXT)
file(GLOB scenes ${SOURCE_DIR}/scenes/*.scn)
foreach(scene IN LISTS scenes)
  get_filename_component(name ${scene} NAME_WE)
  string(TOUPPER ${name} dos_name)
  string(LENGTH ${dos_name} length)
  if(length GREATER 8 OR NOT dos_name MATCHES "^[A-Z0-9_]+$")
    message(FATAL_ERROR "${scene}: not a DOS name (at most 8 letters, digits or _)")
  endif()
  copy_as_dos_text(${scene} ${STAGE}/DOC/LUMO16/SCENES/${dos_name}.SCN)
endforeach()

# The same bytes from the same tree: every entry dated the same, with no
# owner, mode or access times of the build's own.
execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/write_zip.py ${OUTPUT} ${DATE} APPINFO BIN DOC
                COMMAND_ERROR_IS_FATAL ANY)
