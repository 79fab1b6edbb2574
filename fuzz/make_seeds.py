#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/<target>/ from scratch.

Seeds are small files of our own: drawings, projects and settings files made
here, and copies of the files the program ships in system/. Inputs that once
broke a property are kept beside them as regress-*; this script only
(re)writes the seed-* files, so they stay.
"""
import base64
import codecs
import json
import math
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"


def put(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    (folder / ("seed-" + name)).write_bytes(data)


# --- drawings

def dxf(entities, codepage="ANSI_936", acadver="AC1015", eol="\r\n"):
    lines = ["  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER", "  1", acadver]
    if codepage:
        lines += ["  9", "$DWGCODEPAGE", "  3", codepage]
    lines += ["  0", "ENDSEC", "  0", "SECTION", "  2", "ENTITIES"]
    for kind, groups in entities:
        lines += ["  0", kind]
        for code, value in groups:
            lines += ["%3d" % code, str(value)]
    lines += ["  0", "ENDSEC", "  0", "EOF"]
    return eol.join(lines) + eol


def circle(x, y, r, color=None):
    g = [(10, x), (20, y), (40, r)]
    if color is not None:
        g.append((62, color))
    return ("CIRCLE", g)


def line(x1, y1, x2, y2):
    return ("LINE", [(10, x1), (20, y1), (11, x2), (21, y2)])


def text(x, y, t):
    return ("TEXT", [(10, x), (20, y), (1, t)])


def drawings():
    chain = [text(0, 0, "C1-P1"), line(0, 0, 10, 0), line(10, 0, 20, 0), line(20, 0, 20, 10),
             circle(10, 0, 1, 1), circle(20, 0, 1, 2), circle(20, 10, 1, 3),
             ("LWPOLYLINE", [(90, 2), (10, 20), (20, 10), (10, 30), (20, 10)]), circle(30, 10, 1, 4),
             ("MTEXT", [(10, 5), (20, 5), (3, "two "), (1, "pieces")]), text(0, 50, "C2-P3")]
    put("drawing", "chain.dxf", dxf(chain))
    put("drawing", "chain-lf.dxf", dxf(chain, eol="\n"))
    put("drawing", "chain-utf8.dxf", dxf(chain + [text(5, 5, "灯 C1-P2")], codepage=None, acadver="AC1021"))
    put("drawing", "chain-utf16le.dxf", dxf(chain, codepage=None).encode("utf-16-le"))
    put("drawing", "chain-gbk.dxf", dxf(chain + [text(5, 5, "灯")]).encode("gbk"))
    grid = [circle(c * 10, r * 10, 2) for r in range(4) for c in range(5)]
    put("drawing", "grid.dxf", dxf(grid + [text(0, 0, "C1-P1"), line(0, 0, 10, 0)]))
    # The faults mended once: steps near the cell limit, lamps off their
    # places, a turned panel, far-off centres, duplicate wires, EBCDIC.
    put("drawing", "fine-steps.dxf", dxf([circle(0, 0, 0.0005), circle(0.002, 0, 0.0005),
                                          circle(0.004, 0, 0.0005), circle(20, 0, 0.0005)]))
    jitter = [circle(c * 10 + ((c * 7 + r * 3) % 11 - 5) * 0.01, r * 10 + ((c * 5 + r) % 9 - 4) * 0.01, 2)
              for r in range(6) for c in range(6)]
    put("drawing", "jitter.dxf", dxf(jitter))
    a = math.radians(5)
    turned = [circle(round(c * 20 * math.cos(a) - r * 20 * math.sin(a), 4),
                     round(c * 20 * math.sin(a) + r * 20 * math.cos(a), 4), 4) for r in range(5) for c in range(6)]
    put("drawing", "turned.dxf", dxf(turned))
    put("drawing", "far-x.dxf", dxf([circle(0, 0, 1), circle("1E39", 0, 1)]))
    put("drawing", "far-y.dxf", dxf([circle(0, "5E30", 1)]))
    put("drawing", "duplicate-wires.dxf",
        dxf([text(0, 0, "C1-P1"), circle(10, 0, 1)] + [line(0, 0, 10, 0)] * 60))
    put("drawing", "ebcdic.dxf", dxf(grid + [text(0, 0, "50% C1-P1")], codepage="ANSI_937"))


# --- projects and frames

def frame(number, size):
    return {"FrameNumber": number, "Offset": 0, "Size": size,
            "FrameBuffer": base64.b64encode(bytes(range(size))).decode()}


def project():
    canvas = {"can_h": 10.0, "can_w": 20.0, "h": 2, "w": 3, "device_s": 1, "p_file": "C:\\p\\0.vq",
              "p_path": "C:\\p\\0", "lock": False, "cir_size": 1.5, "FScale": 1.0, "Spacing": 0.0,
              "year": "2026-01-01 10:00:00", "GlobalScale": 1.0, "GlobalOffsetX": 0.0, "GlobalOffsetY": 0.0,
              "GlobalMinX": 0.0, "GlobalMinY": 0.0, "GlobalMaxX": 800.0, "GlobalMaxY": 600.0, "stepX": 10.0,
              "stepY": 10.0, "FMinX": 0.0, "FMaxX": 20.0, "FMinY": 0.0, "FMaxY": 10.0, "t_name": "VQ-MOR-B",
              "txt": "", "controllerID": 4, "cchip": 1, "pinlvclassnum": 1, "portn": 8, "portmax": 1024}
    nodes = [{"LastTextScale": 1.0, "FRow": 1, "FCol": c + 1, "Radius": 1.5, "NID": c, "X": 350.0 + 10 * c,
              "Y": 300.0, "Color": 4278190080, "Text": str(c)} for c in range(3)]
    graph = {"grophid": 0, "C": 1, "P": 1, "TXT": "C1-P1", "Nodes": nodes,
             "Edges": [{"Node1ID": 0, "Node2ID": 1, "Color": 4278190335},
                       {"Node1ID": 1, "Node2ID": 2, "Color": 4278190335}]}
    contro = {"port_n": 8, "port_t": 1, "port_nmax": 1024, "port_nmax_t": 3, "t_name": "VQ-MOR-B",
              "controllerID": 4, "cchip": 1, "ic": "WS2811"}
    for i in range(8):
        contro["graphid%d" % i] = 0 if i == 0 else -1
    effects = [{"Frames": [frame(1, 12), frame(2, 12)]}, {"Frames": []}]
    bg = [{"row": r, "col": c, "x": 350.0 + 10 * c, "y": 290.0 + 10 * r, "Dia": 0} for r in range(2) for c in range(3)]
    doc = {"BgPoints": bg, "Graphs": [graph], "Contros": [contro], "IndexMap": effects, "Canvas": canvas}
    put("project", "small.vq", json.dumps(doc, separators=(",", ":"), ensure_ascii=False))
    put("project", "no-bgpoints.vq", json.dumps({k: v for k, v in doc.items() if k != "BgPoints"},
                                                separators=(",", ":")))
    put("project", "old-raw-controls.vq", '{"BgPoints":[],"Graphs":[],"Contros":[],"IndexMap":[{"Frames":[]}],'
                                          '"Canvas":{"year":"line\x01\x09break","p_file":"a\x0Ab"}}')
    put("project", "missing-graphs.vq", '{"BgPoints":[],"Contros":[],"IndexMap":[],"Canvas":{}}')
    put("frames", "two.json", json.dumps({"Frames": [frame(1, 8), frame(2, 4)]}, separators=(",", ":")))
    put("frames", "empty.json", '{"Frames":[]}')
    put("frames", "wrapped.json", '{"Frames":[{"FrameNumber":3,"Offset":-1,"Size":99,"FrameBuffer":"'
                                  + "A" * 76 + "\\r\\n" + "AAAA" + '"},7,null]}')
    put("frames", "no-frames.json", '{"Frame":[]}')


# --- settings and language files

def settings_files():
    ascii_ini = "; settings\r\n[Main]\r\nCaption=Lamp\r\nCount=7\r\n\r\n[language]\r\nlang=cn\r\n"
    chinese = "[Main]\r\nCaption=中文\r\nCount=7\r\n[language]\r\nlang=cn\r\n"
    put("settings_file", "ascii.ini", ascii_ini)
    put("settings_file", "utf8-bom.ini", codecs.BOM_UTF8 + chinese.encode())
    put("settings_file", "utf16le-bom.ini", codecs.BOM_UTF16_LE + chinese.encode("utf-16-le"))
    put("settings_file", "utf16be.ini", chinese.encode("utf-16-be"))
    put("settings_file", "gbk.ini", chinese.encode("gbk"))
    put("settings_file", "gbk-stray-byte.ini", b"[S]\r\na=\xc3\xa9\xff\r\n[language]\r\nlang=cn\r\n")
    put("settings_file", "gbk-nul.ini", b"[language]\r\nlang=cn\r\n[data]\r\nblob=x\xd6\x00\xd0\x00\xce\x00\xc4\x00"
                                        b"\xb0\x00\xa1\x00\xd6\x00\xd0\x00\r\n")
    put("settings_file", "config.ini", (ROOT / "system" / "config.ini").read_bytes())
    put("settings_file", "lang.ini", (ROOT / "system" / "lang.ini").read_bytes())
    for name in ("cn.ini", "en.ini"):
        language = (ROOT / "system" / "Languages" / name).read_bytes()
        for config_name, config in (("config", (ROOT / "system" / "config.ini").read_bytes()),
                                    ("gbk-config", b"[language]\r\nlang=cn\r\n[Title]\r\nTit=\xd6\xd0\r\n"),
                                    ("nul-config", b"[User]\r\nuses=2\r\n[language]\r\nlang=en\r\nx=\xd6\x00\xd0\x00"
                                                   b"\xce\x00\xc4\x00\xb0\x00\xa1\x00\r\n")):
            put("language_file", config_name + "-" + name, struct.pack("<H", len(config)) + config + language)


# --- palettes, catalogue, library.cfg, XML, settings store, skins

def exif_blocks():
    # TIFF bodies of EXIF blocks: a camera maker in either byte order, and a
    # directory whose count runs past the end.
    def ifd(order, entries):
        pack = (lambda f, *v: struct.pack(order + f, *v))
        head = (b"II" if order == "<" else b"MM") + pack("H", 42) + pack("I", 8)
        data_at = 8 + 2 + 12 * len(entries) + 4
        table, data = b"", b""
        for tag, kind, count, value in entries:
            if len(value) <= 4:
                table += pack("HHI", tag, kind, count) + value.ljust(4, b"\0")
            else:
                table += pack("HHII", tag, kind, count, data_at + len(data))
                data += value
        return head + pack("H", len(entries)) + table + pack("I", 0) + data
    put("exif_summary", "maker-intel.bin", ifd("<", [(271, 2, 9, b"Maker Co\0")]))
    put("exif_summary", "maker-motorola.bin", ifd(">", [(271, 2, 9, b"Maker Co\0")]))
    put("exif_summary", "count-past-end.bin", b"II*\0\x08\0\0\0\xff\xff")


def palettes():
    colours = [(255, 0, 0, 0), (0, 255, 0, 0), (0, 0, 255, 0), (0, 0, 0, 200)]
    put("palette", "four.cli", struct.pack("<i", 4) + b"".join(bytes(c) for c in colours))
    put("palette", "empty.cli", struct.pack("<i", 0))
    put("palette", "short.cli", struct.pack("<i", 3) + bytes(5))
    put("palette", "hex-colour.txt", "ff8000")
    put("palette", "hex-int32.txt", "80000000")


def catalogues():
    put("catalogue", "shipped.xml", (ROOT / "system" / "Con_icType.dll").read_bytes())
    put("catalogue", "small.xml", '<R><DEV><D device_id="1"><dev_name>A</dev_name><portn>4</portn>'
                                  '<portmax>512</portmax></D><D device_id="x"><dev_name>B</dev_name><portn>q</portn>'
                                  '<portmax>1</portmax></D></DEV><IC_Company><IC_Company_S company_id="1"><icc_name>M'
                                  '</icc_name></IC_Company_S></IC_Company><IC><IC_S><company_id>1</company_id>'
                                  '<icc_name>WS2811</icc_name></IC_S><IC_S><company_id>9</company_id><icc_name>X'
                                  '</icc_name></IC_S></IC><ff_chip><f><device_id>1</device_id><ic_name>WS2811'
                                  '</ic_name><controllerID>4</controllerID><cchip>1</cchip><pinlvclassnum>1'
                                  '</pinlvclassnum></f></ff_chip><Port/></R>')
    put("catalogue", "deep.xml", '<R><DEV><D device_id="1"><dev_name>' + "<x>" * 300 + "deep" + "</x>" * 300
        + "</dev_name><portn>1</portn><portmax>1</portmax></D></DEV></R>")


def wide(s):
    data = s.encode("utf-16-le")
    n = len(s)
    if n < 0xFF:
        return b"\xff\xfe\xff" + bytes([n]) + data
    return b"\xff\xfe\xff\xff" + struct.pack("<H", n) + data


def library_cfg():
    boards = struct.pack("<i", 2) + struct.pack("<Iq", 0x0000FF, 1700000000) + struct.pack("<Iq", 0x00FF00, 0)
    ids = struct.pack("<i", 2) + wide("ZELMAR_Blur") + wide("ZELMAR_Fade")
    trans = struct.pack("<i", 1) + wide("Wipe")
    put("library_cfg", "untagged", b"\x00" + boards + ids + trans)
    put("library_cfg", "untagged-no-effects", b"\x02" + boards + trans)
    put("library_cfg", "tagged", b"\x01" + wide("ColorBoardRoom") + boards + wide("EffectRoom") + ids
        + wide("TransitionRoom") + trans)
    put("library_cfg", "tagged-narrow", b"\x03" + bytes([14]) + b"ColorBoardRoom" + boards + bytes([10])
        + b"EffectRoom" + ids + bytes([3]) + b"End")
    put("library_cfg", "short", b"\x00" + struct.pack("<i", 5) + struct.pack("<Iq", 1, 2))


def xml_files():
    put("xml_helper", "folders.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<FOLDERS VERSION="1.0" OPEN="1">'
                                     '<FOLDER NAME="Mes &quot;favoris&quot; &amp; &lt;été&gt;" KEY="">'
                                     '<ENTITY KEY="ZELMAR_Blur"/></FOLDER><!-- note --></FOLDERS>\n')
    put("xml_helper", "xencoding.xml", '<?xml version="1.0" xencoding="ISO-8859-1"?><A T="é">é中</A>')
    put("xml_helper", "utf16.xml", codecs.BOM_UTF16_LE + '<?xml version="1.0" encoding="UTF-16"?>'
        '<TEMPLATE_MGR><TEMPLATE ALIAS="Été"/><?pi data?></TEMPLATE_MGR>'.encode("utf-16-le"))
    put("xml_helper", "mixed.xml", "<a>text<b>bold</b> tail<![CDATA[<raw>]]></a>")
    put("xml_helper", "doctype.xml", '<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/passwd">]><a>&e;</a>')


def settings_store():
    store_file = ('<?xml version="1.0" encoding="UTF-8"?>\n<registry root="HKEY_CURRENT_USER">\n'
                  '  <value key="Software\\QNV\\Host" name="ConfirmShadowCount" type="dword">7</value>\n'
                  '  <value key="Software\\QNV\\Host" name="Server" type="string">a\rb</value>\n'
                  '  <value key="Software\\QNV\\Host" name="Blank" type="string">   </value>\n'
                  '  <value key="Software\\QNV\\Host" name="Duration" type="double">0.30000000000000004</value>\n'
                  '</registry>\n').encode()

    def op(code, key, name, value):
        key, name = key.encode(), name.encode()
        value = value if isinstance(value, bytes) else value.encode()
        return bytes([code, len(key)]) + key + bytes([len(name)]) + name + bytes([len(value)]) + value

    ops = (op(0, "Software\\QNV\\Host", "Server", "a\rb") + op(0, "software\\qnv\\host\\", "Blank", "   ")
           + op(1, "Software\\QNV\\Host", "Count", struct.pack("<I", 7)) + op(2, "K", "D", struct.pack("<d", 0.1))
           + op(3, "K", "Secret", "pass\r\nword") + op(0x80, "Software\\QNV", "QNVVer_postfix", "_lm")
           + op(4, "K", "D", b""))
    put("settings_store", "file-and-ops", struct.pack("<H", len(store_file)) + store_file + ops)
    put("settings_store", "ops-only", struct.pack("<H", 0) + ops)
    put("settings_store", "bad-file", struct.pack("<H", 9) + b"<registry" + ops)


def skins():
    for name in ("skin_SceneDetection.xml", "skin_ProgressDlgEx_edit.xml", "skin_Library_Loading_Page.xml",
                 "skin_FreeSoundDlg.xml"):
        put("skin_file", name, (ROOT / "system" / "skins" / name).read_bytes())
    put("skin_file", "edges.xml", "<skin width='100' height='50'><view name='V' rect='C-10,0,R,B'>"
                                  "<tag name='T' rect='1,2,+30,B-4'/><subview name='S' rect='0,0,R2147483647,4'>"
                                  "<control id='3' type='button' rect='R-20,C,+10,+10' faces='b'/></subview>"
                                  "</view></skin>")


def template_lists():
    for kind in ("PiP Objects", "Particles"):
        for package in sorted((ROOT / "system" / "Templates" / kind).iterdir()):
            put("template_list", package.name.replace(" ", "-") + ".xml", (package / "objectTemplate.xml").read_bytes())

    def listed(*elements):
        return ('<?xml version="1.0" encoding="UTF-8"?><TEMPLATE_MGR VERSION="1.0"><TEMPLATE_LIST>' +
                "".join("<TEMPLATE %s/>" % e for e in elements) + "</TEMPLATE_LIST></TEMPLATE_MGR>")
    put("template_list", "escapes.xml", listed('FILENAME="../Outside.png" SCRIPTNAME="Script.xml"',
                                               'FILENAME="Object.png" SCRIPTNAME="..\\Script.xml"'))
    put("template_list", "thumb-escape.xml", listed('FILENAME="Object.png" SCRIPTNAME="Script.xml" '
                                                    'THUMBNAME="../Thumb.jpg" ALIAS="%s"' % ("n" * 90)))
    put("template_list", "sub-folder.xml", listed('FILENAME="art\\Object.png" SCRIPTNAME="Script.xml" PIPTYPE="4" '
                                                  '_3DTYPE="3D" VERSION="10.0" TEMPLATEKEY="%s"' % ("k" * 40),
                                                  'FILENAME="Gone.png" SCRIPTNAME="Script.xml" PIPTYPE="4"'))


def template_packages():
    import io
    import tarfile
    import zipfile

    files = [("Title/objectTemplate.xml", b'<?xml version="1.0"?><TEMPLATE_MGR/>'), ("Title/img/a.png", b"png"),
             ("readme.txt", b"hello")]
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for name, body in files:
            z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), body, zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("Title/empty/", (2020, 1, 1, 0, 0, 0)), b"")
    put("template_package", "deflate.zip", data.getvalue())
    for mode, suffix in (("w", "tar"), ("w:gz", "tar.gz"), ("w:bz2", "tar.bz2"), ("w:xz", "tar.xz")):
        data = io.BytesIO()
        with tarfile.open(fileobj=data, mode=mode, format=tarfile.PAX_FORMAT) as t:
            for name, body in files:
                info = tarfile.TarInfo(name)
                info.size = len(body)
                t.addfile(info, io.BytesIO(body))
        put("template_package", suffix, data.getvalue())


def community_lists():
    def pip(pid, extra=""):
        return ('<pip id="%s"><title>Snow</title><piptype>MT</piptype><fileURL size="5120">/files/%s.zip</fileURL>'
                '<thumbnail>/files/%s.png</thumbnail><templatekey>k%s</templatekey>%s'
                '<statistics><downloadcount>12</downloadcount><ratingscore>4.5</ratingscore></statistics></pip>'
                % (pid, pid, pid, pid, extra))
    previews = ('<previewimages><image ID="1">/files/p1.png</image><image>/files/p2.png</image>'
                '<image ID="24">/files/p24.png</image><image ID="25">/files/p25.png</image></previewimages>')
    put("community_list", "two-items.xml",
        '<?xml version="1.0" encoding="UTF-8"?><PIPs>' + pip("101", previews) + pip("102") + '</PIPs>')
    put("community_list", "more-than-results.xml",
        '<PIPs>' + "".join(pip(str(i)) for i in range(1, 9)) + '<pip><thumbnail>/files/none.png</thumbnail></pip>'
        '<other/></PIPs>')


def scene_stores():
    put("scene_store", "ntsc", b"\x00qv-scenes 1\nrate 30000/1001\n0 0\n300 1\n299 2\nend 3\n")
    put("scene_store", "pal-read-at-ntsc", b"\x00qv-scenes 1\nrate 25/1\n250 0\n500 1\nend 2\n")
    put("scene_store", "empty-list", b"\x01qv-scenes 1\nrate 25/1\nend 0\n")
    put("scene_store", "broken", b"\x02qv-scenes 1\nrate 25/1\n5 0\n")


def dsp_catalogues():
    put("dsp_catalogue", "shipped.json", (ROOT / "system" / "dsp_catalogue.json").read_bytes())
    put("dsp_catalogue", "small.json", json.dumps({"dsps": [
        {"id": "Hue", "name": "Hue", "kind": 10, "category": 0, "chain": "hue=h={angle*t}",
         "params": [{"name": "angle", "default": 90, "begin": 0, "end": 360}]},
        {"id": "Glow", "name": "Glow", "kind": 10, "category": 1,
         "chain": "split[x][y];[y]gblur=sigma=6[g];[x][g]blend=all_mode=screen"},
        {"id": "Wipe", "name": "Wipe", "kind": 20, "category": 51, "xfade": "wipeleft"},
        {"id": "Half", "name": "Half", "kind": 20, "category": 52,
         "chain": "[a][b]blend=all_expr='if(lt(X,W*{t}),A,B)'"}]}))


# --- MIDI files

def midi(tracks, division=480):
    out = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), division)
    for events in tracks:
        out += b"MTrk" + struct.pack(">I", len(events)) + events
    return out


def midi_files():
    end = b"\x00\xFF\x2F\x00"
    conductor = b"\x00\xFF\x51\x03\x07\xA1\x20\x00\xFF\x58\x04\x03\x02\x18\x08" + end
    # Name, program, notes with running status and a note-on of velocity 0 as the off.
    lead = (b"\x00\xFF\x03\x04Lead\x00\xC1\x50\x00\x91\x3C\x64\x83\x60\x3C\x00"
            b"\x00\x40\x5A\x81\x70\x81\x40\x00" + end)
    drums = b"\x00\xC9\x00\x00\x99\x24\x7F\x78\x89\x24\x00" + end
    put("midi_file", "two-tracks.mid", midi([conductor, lead, drums]))
    # System exclusive, an unknown chunk, a note never released.
    put("midi_file", "sysex-and-open-note.mid",
        midi([conductor, b"\x00\xF0\x03\x7E\x7F\xF7\x00\x90\x40\x50\x60\xFF\x2F\x00"])
        + b"XTRA\x00\x00\x00\x02ab")
    put("midi_file", "conductor-only.mid", midi([conductor]))


if __name__ == "__main__":
    drawings()
    project()
    settings_files()
    exif_blocks()
    palettes()
    catalogues()
    library_cfg()
    xml_files()
    settings_store()
    skins()
    template_lists()
    template_packages()
    community_lists()
    scene_stores()
    dsp_catalogues()
    midi_files()
