# tavilo_embed_resources(<target> RESOURCES <name> <type> <file> [<name> <type> <file> ...])
# Embeds each file into the program at build time, the way a resource compiler
# does: one section ".tavres.<NAME>.<TYPE>" per file holding exactly its bytes, and
# a table that win::FindResource (platform/win Resources.h) searches. Names and types
# are stored upper-cased. A file may be a generator expression such as
# $<TARGET_FILE:prog> (add_dependencies on that target too). One call per target.
function(tavilo_embed_resources target)
  cmake_parse_arguments(R "" "" "RESOURCES" ${ARGN})
  list(LENGTH R_RESOURCES count)
  math(EXPR remainder "${count} % 3")
  if(count EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "tavilo_embed_resources(${target}): RESOURCES takes name, type, file triples")
  endif()
  math(EXPR last "${count} / 3 - 1")

  set(sections "")
  set(strings "")
  set(table "")
  set(files "")
  foreach(i RANGE ${last})
    math(EXPR at "${i} * 3")
    list(GET R_RESOURCES ${at} name)
    math(EXPR at "${at} + 1")
    list(GET R_RESOURCES ${at} type)
    math(EXPR at "${at} + 1")
    list(GET R_RESOURCES ${at} file)
    string(TOUPPER "${name}" name)
    string(TOUPPER "${type}" type)
    if(NOT name MATCHES "^[A-Z0-9_]+$" OR NOT type MATCHES "^[A-Z0-9_]+$")
      message(FATAL_ERROR "tavilo_embed_resources(${target}): '${name}' '${type}': letters, digits and _ only")
    endif()
    if(NOT IS_ABSOLUTE "${file}" AND NOT file MATCHES "^\\$<")
      set(file "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endif()
    list(APPEND files "${file}")
    string(APPEND sections
      "  .section .tavres.${name}.${type},\"a\"\n"
      ".Lbegin${i}:\n"
      "  .incbin \"${file}\"\n"
      ".Lend${i}:\n")
    string(APPEND strings ".Lname${i}: .asciz \"${name}\"\n.Ltype${i}: .asciz \"${type}\"\n")
    string(APPEND table "  .quad .Lname${i}, .Ltype${i}, .Lbegin${i}, .Lend${i} - .Lbegin${i}\n")
  endforeach()
  math(EXPR total "${last} + 1")

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.S")
  file(GENERATE OUTPUT "${source}.in" CONTENT
"/* Resources of ${target}, written by tavilo_embed_resources. */
${sections}
  .section .rodata.tavres_names,\"a\"
${strings}
  .section .data.rel.ro.tavres,\"aw\"
  .balign 8
  .globl tavilo_resources
tavilo_resources:
${table}
  .globl tavilo_resource_count
  .balign 8
tavilo_resource_count:
  .quad ${total}

  .section .note.GNU-stack,\"\",@progbits
")
  # The assembler does not report .incbin inputs, so the source is remade (and
  # assembled again) whenever one of the files changes. A custom command's
  # dependencies may be generator expressions such as $<TARGET_FILE:prog>, which
  # OBJECT_DEPENDS does not evaluate.
  add_custom_command(OUTPUT "${source}"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}.in" "${source}"
    COMMAND ${CMAKE_COMMAND} -E touch "${source}"
    DEPENDS "${source}.in" ${files}
    VERBATIM)
  target_sources(${target} PRIVATE "${source}")
endfunction()
