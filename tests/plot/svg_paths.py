"""Prints the "d" attribute of every path element of an SVG file, one per line; exits 1 when the
file is not well-formed XML or its root is not an SVG element."""
import sys
import xml.etree.ElementTree as ET

try:
    root = ET.parse(sys.argv[1]).getroot()
except ET.ParseError as error:
    print(f"not XML: {error}", file=sys.stderr)
    sys.exit(1)
if root.tag != "{http://www.w3.org/2000/svg}svg":
    print(f"root is {root.tag}", file=sys.stderr)
    sys.exit(1)
print(root.get("width"), root.get("height"))
for path in root.iter("{http://www.w3.org/2000/svg}path"):
    print(" ".join(path.get("d", "").split()))
