# The C++ UNO API of Debian's LibreOffice: the URE libraries, the public headers and
# the type headers that cppumaker generates for the types listed here (only those).

set(TAVILO_LO_PROGRAM /usr/lib/libreoffice/program)
find_program(TAVILO_CPPUMAKER cppumaker PATHS /usr/lib/libreoffice/sdk/bin REQUIRED)
foreach(lib uno_sal uno_cppu uno_cppuhelpergcc3)
  # Debian ships only the versioned names.
  find_library(TAVILO_LIB_${lib} NAMES lib${lib}.so.3 ${lib} PATHS ${TAVILO_LO_PROGRAM} REQUIRED)
endforeach()

set(TAVILO_UNO_TYPES
  com.sun.star.awt.AsyncCallback
  com.sun.star.awt.XCallback
  com.sun.star.awt.FontSlant
  com.sun.star.awt.FontWeight
  com.sun.star.beans.NamedValue
  com.sun.star.beans.XMultiPropertySet
  com.sun.star.beans.PropertyValue
  com.sun.star.beans.XPropertySet
  com.sun.star.bridge.BridgeFactory
  com.sun.star.bridge.UnoUrlResolver
  com.sun.star.bridge.XBridge
  com.sun.star.connection.Connector
  com.sun.star.connection.NoConnectException
  com.sun.star.container.XEnumeration
  com.sun.star.container.XEnumerationAccess
  com.sun.star.container.XIndexAccess
  com.sun.star.container.XNameAccess
  com.sun.star.container.XNameContainer
  com.sun.star.container.XNamed
  com.sun.star.uno.DeploymentException
  com.sun.star.document.MacroExecMode
  com.sun.star.document.UpdateDocMode
  com.sun.star.document.XRedlinesSupplier
  com.sun.star.document.XUndoManagerSupplier
  com.sun.star.drawing.XDrawPage
  com.sun.star.drawing.XDrawPageSupplier
  com.sun.star.drawing.XDrawPagesSupplier
  com.sun.star.drawing.XShape
  com.sun.star.drawing.XShapeDescriptor
  com.sun.star.drawing.XShapeGroup
  com.sun.star.drawing.XShapeGrouper
  com.sun.star.drawing.XShapes
  com.sun.star.frame.Desktop
  com.sun.star.frame.XComponentLoader
  com.sun.star.frame.XModel
  com.sun.star.frame.XStorable
  com.sun.star.io.IOException
  com.sun.star.lang.DisposedException
  com.sun.star.lang.IllegalArgumentException
  com.sun.star.lang.XComponent
  com.sun.star.lang.XServiceInfo
  com.sun.star.lang.XSingleComponentFactory
  com.sun.star.lang.XSingleServiceFactory
  com.sun.star.lang.XMultiServiceFactory
  com.sun.star.registry.XRegistryKey
  com.sun.star.sheet.CellFlags
  com.sun.star.sheet.XCellAddressable
  com.sun.star.sheet.XCellRangesQuery
  com.sun.star.sheet.XHeaderFooterContent
  com.sun.star.sheet.XSheetAnnotation
  com.sun.star.sheet.XSheetAnnotationShapeSupplier
  com.sun.star.sheet.XSheetAnnotationsSupplier
  com.sun.star.sheet.XSheetCellRanges
  com.sun.star.sheet.XSpreadsheet
  com.sun.star.sheet.XSpreadsheetDocument
  com.sun.star.style.XStyle
  com.sun.star.style.XStyleFamiliesSupplier
  com.sun.star.table.CellAddress
  com.sun.star.table.XCell
  com.sun.star.table.XCellRange
  com.sun.star.table.XColumnRowRange
  com.sun.star.task.PasswordRequest
  com.sun.star.task.XInteractionAbort
  com.sun.star.task.XInteractionHandler
  com.sun.star.task.XInteractionRequest
  com.sun.star.task.XJob
  com.sun.star.text.TextContentAnchorType
  com.sun.star.text.XFootnote
  com.sun.star.text.XFormField
  com.sun.star.text.XRedline
  com.sun.star.text.XFootnotesSupplier
  com.sun.star.text.XText
  com.sun.star.text.XTextContent
  com.sun.star.text.XTextCursor
  com.sun.star.text.XTextDocument
  com.sun.star.text.XTextFieldsSupplier
  com.sun.star.text.XTextFrame
  com.sun.star.text.XTextFramesSupplier
  com.sun.star.text.XTextRange
  com.sun.star.text.XTextRangeCompare
  com.sun.star.text.XTextTable
  com.sun.star.uno.XAggregation
  com.sun.star.uno.XComponentContext
  com.sun.star.uno.XWeak
  com.sun.star.lang.XTypeProvider
  com.sun.star.util.XCloseable
  com.sun.star.util.XProtectable
)

set(TAVILO_UNO_HEADERS ${CMAKE_BINARY_DIR}/uno-types)
set(_uno_types_args)
foreach(t IN LISTS TAVILO_UNO_TYPES)
  list(APPEND _uno_types_args -T${t})
endforeach()
add_custom_command(
  OUTPUT ${TAVILO_UNO_HEADERS}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAVILO_UNO_HEADERS}/com
  # No space after -O: cppumaker takes a separate word as a file to write.
  COMMAND ${TAVILO_CPPUMAKER} -Gc -O${TAVILO_UNO_HEADERS} ${_uno_types_args}
          ${TAVILO_LO_PROGRAM}/types.rdb ${TAVILO_LO_PROGRAM}/types/offapi.rdb
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVILO_UNO_HEADERS}/stamp
  DEPENDS ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the UNO type headers")
add_custom_target(tavilo_uno_headers DEPENDS ${TAVILO_UNO_HEADERS}/stamp)

# tavilo_use_uno(<target>): compiles against the UNO headers and links the URE.
function(tavilo_use_uno target)
  add_dependencies(${target} tavilo_uno_headers)
  target_compile_definitions(${target} PRIVATE UNX GCC LINUX CPPU_ENV=gcc3)
  # The API marks interfaces deprecated that the office still answers with (the draw
  # page of a sheet or text document, a shape's type name).
  target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
  target_include_directories(${target} SYSTEM PRIVATE ${TAVILO_UNO_HEADERS} /usr/include/libreoffice)
  target_link_libraries(${target} PUBLIC
    ${TAVILO_LIB_uno_cppuhelpergcc3} ${TAVILO_LIB_uno_cppu} ${TAVILO_LIB_uno_sal})
  # libuno_cppuhelpergcc3 needs libraries that live only in the office's folder.
  target_link_options(${target} PUBLIC
    -Wl,-rpath,${TAVILO_LO_PROGRAM} -Wl,-rpath-link,${TAVILO_LO_PROGRAM})
endfunction()
