# Writes the seed corpora of the fuzzers from the workbooks in tests/data.
# cmake -DDATA=<tests/data> -DCORPUS=<folder> -P MakeCorpus.cmake
set(separator "\n=====\n")
file(REMOVE_RECURSE ${CORPUS}/unpacked)
file(MAKE_DIRECTORY ${CORPUS}/xlsx ${CORPUS}/ods ${CORPUS}/package ${CORPUS}/unpacked/xlsx
     ${CORPUS}/unpacked/ods)

foreach(workbook lectura.xlsx lectura.ods)
    configure_file(${DATA}/${workbook} ${CORPUS}/package/${workbook} COPYONLY)
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${DATA}/lectura.xlsx
                WORKING_DIRECTORY ${CORPUS}/unpacked/xlsx)
file(READ ${CORPUS}/unpacked/xlsx/xl/worksheets/sheet1.xml sheet)
file(READ ${CORPUS}/unpacked/xlsx/xl/sharedStrings.xml strings)
file(READ ${CORPUS}/unpacked/xlsx/xl/styles.xml styles)
file(READ ${CORPUS}/unpacked/xlsx/xl/workbook.xml workbook)
file(WRITE ${CORPUS}/xlsx/lectura "${sheet}${separator}${strings}${separator}${styles}${separator}${workbook}")
file(WRITE ${CORPUS}/xlsx/inline
     "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><r><t>a_x000D_</t></r>"
     "<rPh><t>b</t></rPh></is></c><c r=\"B1\" t=\"str\"><f>1</f><v><![CDATA[x]]>&amp;</v></c>"
     "<c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c><c r=\"AB5\" s=\"1\"/></row></sheetData>"
     "</worksheet>${separator}<sst><si><t>s</t></si></sst>${separator}<styleSheet><numFmts>"
     "<numFmt numFmtId=\"164\" formatCode=\"d/m/yyyy\"/></numFmts><cellXfs><xf numFmtId=\"0\"/>"
     "<xf numFmtId=\"164\"/></cellXfs></styleSheet>")

execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${DATA}/lectura.ods
                WORKING_DIRECTORY ${CORPUS}/unpacked/ods)
file(READ ${CORPUS}/unpacked/ods/content.xml content)
file(READ ${CORPUS}/unpacked/ods/META-INF/manifest.xml manifest)
file(WRITE ${CORPUS}/ods/lectura "${content}${separator}${manifest}")
file(REMOVE_RECURSE ${CORPUS}/unpacked)
