# Writes a C++ source holding the schema scripts as raw string literals, so the
# till carries its schema inside the program.
#   cmake -DSCHEMA_DIR=<folder of the .sql files> -DOUT=<file.cpp> -P embed.cmake
set(_names pos backoffice local)
set(_symbols kPosScript kBackOfficeScript kLocalScript)
set(_text "// Generated from data/schema/*.sql by data/schema/embed.cmake; do not edit.\n")
string(APPEND _text "namespace schema::detail {\n")
foreach(_name _symbol IN ZIP_LISTS _names _symbols)
  file(READ ${SCHEMA_DIR}/${_name}.sql _sql)
  string(FIND "${_sql}" ")tillsql\"" _clash)
  if(NOT _clash EQUAL -1)
    message(FATAL_ERROR "${_name}.sql contains the raw string delimiter")
  endif()
  string(APPEND _text "extern const char ${_symbol}[];\n")
  string(APPEND _text "const char ${_symbol}[] = R\"tillsql(${_sql})tillsql\";\n")
endforeach()
string(APPEND _text "}  // namespace schema::detail\n")
file(WRITE ${OUT} "${_text}")
