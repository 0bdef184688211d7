"""Writes a sheet template that tries to make its reader run out of memory or time.

    hostile_sheet.py KIND PATH

Every template is a small workbook with the sheet "Quenmar"; KIND says what is wrong with it.
"""
import os
import struct
import sys
import zipfile

SHEET = "xl/worksheets/sheet1.xml"
HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')
WORKBOOK = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="Quenmar" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')


def workbook(path, sheet_chunks, shared=None, extra_parts=0):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", RELS)
        if shared is not None:
            z.writestr("xl/sharedStrings.xml",
                       '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                       + shared + "</sst>")
        for n in range(extra_parts):
            z.writestr("xl/media/p%d.bin" % n, b"")
        with z.open(SHEET, "w", force_zip64=True) as f:
            for chunk in sheet_chunks:
                f.write(chunk.encode())


def cells(xml):
    return [HEAD, "<sheetData>", xml, "</sheetData></worksheet>"]


def bomb():
    # 300 MB of blanks inside the sheet: a few hundred kilobytes packed.
    yield HEAD + "<sheetData>"
    blanks = " " * (1 << 20)
    for _ in range(300):
        yield blanks
    yield "</sheetData></worksheet>"


def with_entity(body, value="x" * 4000, declarations=1):
    """A sheet whose document type declares `declarations` entities, the first named "e"."""
    head = HEAD.split("\n", 1)
    dtd = ('<!DOCTYPE worksheet [<!ENTITY e "%s">' % value
           + "".join('<!ENTITY e%d "x">' % n for n in range(1, declarations)) + "]>\n")
    return [head[0] + "\n" + dtd + head[1], "<sheetData>", body, "</sheetData></worksheet>"]


def zip_by_hand(path, names, data, offsets=None):
    """A stored zip whose directory lists `names`, each entry's local header at `offsets`
    (one header per distinct offset, named after the first entry there)."""
    import zlib
    crc = zlib.crc32(data)
    offsets = offsets or list(range(len(names)))
    out, where = b"", {}
    for name, slot in zip(names, offsets):
        if slot in where:
            continue
        where[slot] = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0, crc, len(data), len(data),
                           len(name), 0) + name.encode() + data
    directory = b""
    for name, slot in zip(names, offsets):
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0, crc, len(data),
                                 len(data), len(name), 0, 0, 0, 0, 0, where[slot]) + name.encode()
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(names), len(names), len(directory), len(out), 0)
    open(path, "wb").write(out + directory + end)


def lie_about_size(path, claimed):
    """Sets the sheet part's unpacked size, in its local header and the directory, to `claimed`."""
    data = bytearray(open(path, "rb").read())
    name = SHEET.encode()
    at = 0
    while True:
        at = data.find(b"PK\x01\x02", at)
        if at < 0:
            break
        length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + length] == name:
            header = struct.unpack_from("<I", data, at + 42)[0]
            struct.pack_into("<I", data, at + 24, claimed)
            struct.pack_into("<I", data, header + 22, claimed)
        at += 4
    open(path, "wb").write(data)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "bomb":
        workbook(path, bomb())
    elif kind in ("size claims more", "size claims less"):
        # An honest small sheet whose entries then claim another size.
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("xl/workbook.xml", WORKBOOK)
            z.writestr("xl/_rels/workbook.xml.rels", RELS)
            z.writestr(SHEET, "".join(cells('<row r="1"><c r="A1"><v>1</v></c></row>' + " " * 4000)))
        lie_about_size(path, 0xC0000000 if kind == "size claims more" else 10)
    elif kind == "column ranges":
        workbook(path, [HEAD, "<cols>"] + ['<col min="%d" max="%d" width="9"/>' % (n * 1024 + 1, n * 1024 + 1024)
                                           for n in range(20000)] + ["</cols><sheetData/></worksheet>"])
    elif kind == "cell past the last column":
        workbook(path, cells('<row r="1"><c r="XFE1"><v>1</v></c></row>'))
    elif kind == "cell past the last row":
        workbook(path, cells('<row r="1048577"><c r="A1048577"><v>1</v></c></row>'))
    elif kind == "huge number":
        workbook(path, cells('<row r="1"><c r="A1"><v>' + "9" * 40000 + "</v></c></row>"))
    elif kind == "huge inline text":
        workbook(path, cells('<row r="1"><c r="A1" t="inlineStr"><is><t>' + "x" * 20000 + "</t><t>"
                             + "y" * 20000 + "</t></is></c></row>"))
    elif kind == "huge shared text":
        workbook(path, cells('<row r="1"><c r="A1" t="s"><v>0</v></c></row>'),
                 shared="<si><t>" + "x" * 40000 + "</t></si>")
    elif kind == "too many cells":
        workbook(path, cells("".join("<row>" + "<c/>" * 1000 + "</row>" for _ in range(200))))
    elif kind == "deep nesting":
        workbook(path, [HEAD, "<sheetData>"] + ["<x>" * 1000] * 2000 + ["</sheetData></worksheet>"])
    elif kind == "large file":
        # A workbook with 17 MB of noise stored beside the sheet.
        workbook(path, cells(""))
        with zipfile.ZipFile(path, "a", zipfile.ZIP_STORED) as z:
            z.writestr("xl/media/noise.bin", os.urandom(17 << 20))
    elif kind == "too many parts":
        workbook(path, cells(""), extra_parts=12000)
    elif kind == "entity amplification":
        # 99,990 cells of eight references each to a 4,000-character entity: 3.2 GB of text.
        workbook(path, with_entity(('<row><c t="str"><v>' + "&e;" * 8 + "</v></c></row>") * 99990))
    elif kind == "entity references in a text":
        workbook(path, with_entity('<row r="1"><c r="A1" t="inlineStr"><is><t>' + "&e;" * 100000
                                   + "</t></is></c></row>"))
    elif kind == "entity references in a value":
        workbook(path, with_entity('<row r="1"><c r="A1" t="str" s="' + "&e;" * 100000
                                   + '"><v>1</v></c></row>'))
    elif kind == "entity declarations":
        workbook(path, with_entity("", "x", 700000))
    elif kind == "many attributes":
        workbook(path, cells('<row r="1"><c r="A1"' + "".join(' a%d="1"' % n for n in range(100000))
                             + "><v>1</v></c></row>"))
    elif kind == "long attribute value":
        workbook(path, cells('<row r="1"><c r="A1" t="str" s="' + "1" * 40000 + '"><v>1</v></c></row>'))
    elif kind == "column ranges one over another":
        workbook(path, [HEAD, "<cols>"] + ['<col min="1" max="16384" width="9"/>'] * 400000
                 + ["</cols><sheetData/></worksheet>"])
    elif kind == "empty column ranges":
        workbook(path, [HEAD, "<cols>"] + ['<col min="2" max="1" width="9"/>'] * 20000
                 + ["</cols><sheetData/></worksheet>"])
    elif kind == "two parts of one name":
        workbook(path, cells('<row r="1"><c r="A1"><v>1</v></c></row>'))
        with zipfile.ZipFile(path, "a") as z:
            import warnings
            warnings.simplefilter("ignore")  # the duplicate is the point
            z.writestr(SHEET, "".join(cells('<row r="1"><c r="A1"><v>2</v></c></row>')))
    elif kind == "parts laid over one another":
        # Every entry of the directory starts at the one local header: the same packed bytes
        # unpacked again for each name.
        zip_by_hand(path, ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", SHEET],
                    ("<x>" + " " * (1 << 16) + "</x>").encode(), [0, 0, 0])
    elif kind == "ZIP64 sizes without their field":
        zip_by_hand(path, ["xl/workbook.xml"], WORKBOOK.encode())
        data = bytearray(open(path, "rb").read())
        at = data.find(b"PK\x01\x02")
        struct.pack_into("<I", data, at + 24, 0xFFFFFFFF)  # the unpacked size in the directory
        open(path, "wb").write(data)
    else:
        sys.exit("unknown kind " + kind)


main()
