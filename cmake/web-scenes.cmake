# SPDX-License-Identifier: MIT
# Writes OUTPUT: the scene files SCENES as one script, LUMO16_SCENES, a
# list of [name, text] in name order.
list(SORT SCENES)
set(script "// Made by the build from scenes/*.scn.\nconst LUMO16_SCENES = [\n")
foreach(path IN LISTS SCENES)
  get_filename_component(name ${path} NAME_WE)
  file(READ ${path} text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(APPEND script "  [\"${name}\", \"${text}\"],\n")
endforeach()
string(APPEND script "];\n")
file(WRITE ${OUTPUT} "${script}")
