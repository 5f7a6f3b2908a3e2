#!/usr/bin/python3
"""Writes the fixtures of the .xls formats older than Excel 97: xls_biff2.xls, xls_biff3.xls and
xls_biff4.xls (Excel 2.x, 3.0, 4.0: a bare worksheet stream) and xls_biff5.xls (Excel 5.0/95: a
"Book" stream in an OLE2 compound file).

No program at hand writes these formats any more, so the records are written here byte by
byte. Each file holds one worksheet with the same cells: row 1 holds a text in the file's code
page, a number, an integer, a date, formulas with cached number, text ("abc") and boolean results,
a boolean and an error; a formatted empty cell at K3 widens the used area. LibreOffice reads
them as the reference:
    soffice --headless --convert-to csv tests/data/xls_biff2.xls

    python3 tests/data/make_old_xls_fixtures.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# (file, version, code page, the text of B1)
FILES = [
    ("xls_biff2.xls", 2, 1251, "Молоко 1 л"),
    ("xls_biff3.xls", 3, 850, "Ñandú añejo"),
    ("xls_biff4.xls", 4, 1252, "Café € ñ"),
    ("xls_biff5.xls", 5, 1250, "Łódź žluťoučký"),
]
FORMATS = ["General", "0.00", "dd/mm/yyyy"]
DATE_FORMAT = 2
DATE_SERIAL = 45366.0  # 2024-03-15


def record(rid, data=b""):
    return struct.pack("<HH", rid, len(data)) + data


def byte_string(text, code_page, length_bytes):
    data = text.encode("cp%d" % code_page)
    return struct.pack("<B" if length_bytes == 1 else "<H", len(data)) + data


def workbook(version, code_page, text):
    old = version == 2
    if version == 5:
        # The globals, then the worksheet they point at.
        out = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0, 0))
        out += record(0x0042, struct.pack("<H", code_page))
        out += record(0x0022, struct.pack("<H", 0))
        for number, code in enumerate(FORMATS):
            out += record(0x041E, struct.pack("<H", 164 + number) + byte_string(code, code_page, 1))
        for number in (164, 164 + DATE_FORMAT, 165):
            out += record(0x00E0, struct.pack("<HH", 0, number) + bytes(12))
        name = byte_string("Hoja1", code_page, 1)
        sheet_offset = len(out) + 4 + 6 + len(name) + 4
        out += record(0x0085, struct.pack("<IBB", sheet_offset, 0, 0) + name)
        out += record(0x000A)
        assert len(out) == sheet_offset
        out += record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0, 0))
    else:
        bof_id = {2: 0x0009, 3: 0x0209, 4: 0x0409}[version]
        out = record(bof_id, struct.pack("<HH", 0, 0x0010) + (b"" if old else struct.pack("<H", 0)))
        out += record(0x0042, struct.pack("<H", code_page))
        out += record(0x0022, struct.pack("<H", 0))
    for code in FORMATS:
        if version == 4:
            out += record(0x041E, struct.pack("<H", 0) + byte_string(code, code_page, 1))
        elif version < 4:
            out += record(0x001E, byte_string(code, code_page, 1))
    # Cell formats: 0 General, 1 the date, 2 two decimals.
    for fmt in (0, DATE_FORMAT, 1):
        if old:
            out += record(0x0043, struct.pack("<BBBB", 0, 0, fmt, 0))
        elif version < 5:
            out += record(0x0243 if version == 3 else 0x0443,
                          struct.pack("<BB", 0, fmt) + bytes(10 if version == 3 else 14))
    if old:
        out += record(0x0000, struct.pack("<HHHH", 0, 3, 0, 11))
    else:
        out += record(0x0200, struct.pack("<HHHHH", 0, 3, 0, 11, 0))

    def header(row, col, cell_format=0):
        if old:
            number_format = {0: 0, 1: DATE_FORMAT, 2: 1}[cell_format]
            return struct.pack("<HHBBB", row, col, cell_format, number_format, 0)
        return struct.pack("<HHH", row, col, cell_format)

    # The formula gives what its cached result says: a reader that calculates agrees.
    def formula(row, col, result, tokens):
        if old:
            options = struct.pack("<BB", 0, len(tokens))
        elif version == 5:
            options = struct.pack("<HIH", 0, 0, len(tokens))
        else:
            options = struct.pack("<HH", 0, len(tokens))
        rid = {2: 0x0006, 3: 0x0206, 4: 0x0406, 5: 0x0006}[version]
        return record(rid, header(row, col) + result + options + tokens)

    def text_cell(row, col, value):
        if old:
            return record(0x0004, header(row, col) + byte_string(value, code_page, 1))
        return record(0x0204, header(row, col) + byte_string(value, code_page, 2))

    out += text_cell(0, 0, "Clave")
    out += text_cell(0, 1, text)
    out += record(0x0003 if old else 0x0203, header(0, 2, 2) + struct.pack("<d", 12.5))
    if old:
        out += record(0x0002, header(0, 3) + struct.pack("<H", 42))
    else:
        out += record(0x027E, header(0, 3) + struct.pack("<I", 42 << 2 | 2))
    out += record(0x0003 if old else 0x0203, header(0, 4, 1) + struct.pack("<d", DATE_SERIAL))
    out += formula(0, 5, struct.pack("<d", 25.0), b"\x1e\x19\x00")
    out += record(0x0005 if old else 0x0205, header(0, 6) + b"\x01\x00")
    out += formula(0, 7, b"\x00" * 6 + b"\xff\xff", b"\x17\x03abc")
    out += record(0x0007, byte_string("abc", code_page, 1)) if old else \
        record(0x0207, byte_string("abc", code_page, 2))
    out += record(0x0005 if old else 0x0205, header(0, 8) + b"\x07\x01")
    out += formula(0, 9, b"\x01\x00\x00\x00\x00\x00\xff\xff", b"\x1d\x00")
    out += record(0x0001 if old else 0x0201, header(2, 10))
    out += record(0x000A)
    return out


FREE, END, FAT_SECTOR, NO_STREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


def directory_entry(name, kind, child, start, size):
    encoded = (name + "\0").encode("utf-16-le") if name else b""
    return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
            struct.pack("<III", NO_STREAM, NO_STREAM, child) + bytes(16 + 4 + 16) +
            struct.pack("<III", start, size, 0))


def compound_file(stream_name, stream):
    """An OLE2 file of 512-byte sectors holding one stream of 4096 bytes or more (so that it
    lives in the file's sectors, not in the mini stream): FAT, directory, then the stream."""
    stream = stream.ljust(4096, b"\0")  # Excel 5.0 pads its Book stream so
    sectors = (len(stream) + 511) // 512
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(16) +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(6) +
              struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, END, 0, END, 0) +
              struct.pack("<I", 0) + struct.pack("<I", FREE) * 108)
    fat = [FAT_SECTOR, END] + [2 + i + 1 for i in range(sectors - 1)] + [END]
    fat_sector = b"".join(struct.pack("<I", e) for e in fat).ljust(512, b"\xff")
    directory = (directory_entry("Root Entry", 5, 1, END, 0) +
                 directory_entry(stream_name, 2, NO_STREAM, 2, len(stream)) +
                 directory_entry("", 0, NO_STREAM, 0, 0) * 2)
    return header + fat_sector + directory + stream.ljust(sectors * 512, b"\0")


def main():
    for name, version, code_page, text in FILES:
        data = workbook(version, code_page, text)
        if version == 5:
            data = compound_file("Book", data)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
