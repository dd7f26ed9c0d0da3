# Writes a Quilar.ini from its Windows-1252 template: TEMPLATE, with @ZF_INI_SHARE@ replaced by
# the data folder ZF_INI_SHARE (its bytes as they are), into OUTPUT.
# cmake -DTEMPLATE=... -DZF_INI_SHARE=... -DOUTPUT=... -P ZfWriteIni.cmake, or included.
if(NOT TEMPLATE OR NOT ZF_INI_SHARE OR NOT OUTPUT)
  message(FATAL_ERROR "ZfWriteIni.cmake needs TEMPLATE, ZF_INI_SHARE and OUTPUT")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
