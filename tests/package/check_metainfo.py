"""What software centres read from the metainfo beyond its validity: the program it installs,
the input it takes, and the screen the fixed window needs.
Usage: check_metainfo.py METAINFO PROGRAM HEIGHT"""
import sys
import xml.etree.ElementTree as ElementTree

path, program, height = sys.argv[1], sys.argv[2], sys.argv[3]
root = ElementTree.parse(path).getroot()
problems = []
binaries = [b.text for b in root.findall("provides/binary")]
if binaries != [program]:
    problems.append(f"<provides> names the binaries {binaries}, not [{program!r}]")
controls = sorted(c.text for c in root.findall("supports/control"))
if controls != ["keyboard", "pointing"]:
    problems.append(f"<supports> names the controls {controls}, not keyboard and pointing")
lengths = [(d.get("compare", "ge"), d.text) for d in root.findall("requires/display_length")]
if lengths != [("ge", height)]:
    problems.append(f"<requires> asks for display lengths {lengths}, not at least {height}")
for problem in problems:
    print(f"FAIL: {path}: {problem}")
if problems:
    sys.exit(1)
print(f"ok: {path} provides {program}, takes keyboard and pointer, needs {height} px")
