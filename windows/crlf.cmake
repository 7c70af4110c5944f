# Writes OUT with CR LF line ends: the text file IN, or the manual page
# PAGE as GROFF renders it for a terminal, as plain UTF-8 text without
# emphasis, and then with the byte order mark by which Windows editors
# tell UTF-8.
#   cmake -DIN=file -DOUT=file -P crlf.cmake
#   cmake -DGROFF=groff -DPAGE=page.1 -DOUT=file -P crlf.cmake
if(DEFINED PAGE)
  execute_process(COMMAND ${GROFF} -ww -K utf8 -man -Tutf8 -P-cbou ${PAGE}
                  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE failed)
  if(failed OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${PAGE} does not render cleanly: ${warnings}")
  endif()
  string(ASCII 239 187 191 bom)
  string(PREPEND text "${bom}")
else()
  file(READ ${IN} text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
