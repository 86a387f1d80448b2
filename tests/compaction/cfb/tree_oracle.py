"""Prints the logical content of a compound file the way TreeDump.cpp prints ours.

  tree_oracle.py olefile FILE    what python3-olefile reads (through the shared cfbtree module);
                                 exit 3 when olefile cannot read the file
  tree_oracle.py plan PLAN.json  what an mkcfb --print-plan says the file holds

One sorted line per element: path|kind|size|sha256|clsid|state|ctime|mtime, the path made of
the names' UTF-16 units in hex.
"""
import json
import os
import struct
import sys


def hex_units(raw):
    return "".join("%04x" % u for u in struct.unpack("<%dH" % (len(raw) // 2), raw))


def line(path, kind, size, sha, clsid_hex, state, ctime, mtime):
    p = "/" + "/".join(path) if path else "/"
    return "%s|%s|%d|%s|%s|%d|%d|%d" % (p, kind, size, sha, clsid_hex, state, ctime, mtime)


def from_olefile(path):
    # ../shared beside the project's folder, as the tests find it, unless the environment names it.
    project = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
    shared = os.environ.get("KELVAMOR_SHARED_DIR", os.path.join(project, "..", "shared"))
    sys.path.insert(0, os.path.join(shared, "tools", "lib"))
    import cfbtree
    try:
        tree = cfbtree.run_deep(cfbtree.read_tree, path)
    except cfbtree.Unreadable as e:
        print("unreadable: %s" % e)
        sys.exit(3)
    out = []
    for el in tree.elements.values():
        names = [hex_units(n) for n in el.path]
        sha = el.sha256 if el.kind == "stream" else "-"
        out.append(line(names, el.kind, el.size, sha, el.clsid.hex(), el.state, el.ctime, el.mtime))
    return out


def from_plan(path):
    with open(path, encoding="utf-8") as fh:
        plan = json.load(fh)
    out = []
    for el in plan["elements"]:
        names = [hex_units(n.encode("utf-16-le", "surrogatepass")) for n in el["path"]]
        kind = el["type"]
        size = el.get("size", 0)
        sha = el.get("sha256", "-") if kind == "stream" else "-"
        out.append(line(names, kind, size, sha, el["clsid"], el["state_bits"], el["ctime"], el["mtime"]))
    return out


def main(argv):
    if len(argv) != 2 or argv[0] not in ("olefile", "plan"):
        print(__doc__)
        return 2
    lines = from_olefile(argv[1]) if argv[0] == "olefile" else from_plan(argv[1])
    for l in sorted(lines):
        print(l)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
