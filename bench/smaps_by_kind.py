"""Resident memory of a process by kind of mapping, from /proc/PID/smaps copies (bench/admin_real.py's
BENCH_SNAPSHOTS=1 writes them), and what changed between two of them.

  smaps_by_kind.py BEFORE-smaps.txt [AFTER-smaps.txt] [MALLOC-INFO.xml]

Kinds: glibc's main heap ([heap]), its per-thread arenas (anonymous 64 MB-aligned heaps, up to 64 MB with their
reserve), thread stacks (an anonymous mapping right above a guard), other anonymous mappings (malloc's large
blocks, image surfaces, simdjson's buffers...), and file-backed mappings by file. A malloc_info(3) copy adds each
arena's system bytes and the free bytes it keeps (in bins, and its top).
"""
import re
import sys
import xml.etree.ElementTree as ET

ARENA_ALIGN = 64 << 20


def read(path):
    maps, cur = [], None
    for line in open(path):
        m = re.match(r"([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \d+\s*(.*)$", line)
        if m:
            cur = {"start": int(m.group(1), 16), "end": int(m.group(2), 16), "perm": m.group(3),
                   "path": m.group(4).strip(), "Rss": 0, "Anonymous": 0}
            maps.append(cur)
            continue
        m = re.match(r"(\w+):\s+(\d+) kB", line)
        if m and cur is not None and m.group(1) in ("Rss", "Anonymous"):
            cur[m.group(1)] = int(m.group(2))
    # Kinds: a guard page (---p) right below an anonymous mapping is a thread's stack; a heap of glibc's
    # arenas starts on its 64 MB alignment and is followed by its reserve (---p).
    for i, m in enumerate(maps):
        if m["path"]:
            m["kind"] = m["path"] if m["path"].startswith("[") else "file " + m["path"].rsplit("/", 1)[-1]
            continue
        below = maps[i - 1] if i else None
        if m["perm"].startswith("---"):
            m["kind"] = "reserve"
        elif m["start"] % ARENA_ALIGN == 0 and m["end"] - m["start"] <= ARENA_ALIGN:
            m["kind"] = "arena heap"
        elif below and below["perm"].startswith("---") and not below["path"] and below["end"] == m["start"] \
                and below["start"] % ARENA_ALIGN != 0:
            m["kind"] = "thread stack"
        else:
            m["kind"] = "other anonymous"
    return maps


def by_kind(maps, files_apart=False):
    out = {}
    for m in maps:
        kind = m["kind"]
        if kind.startswith("file ") and not files_apart:
            kind = "file-backed"
        rss, anon, n = out.get(kind, (0, 0, 0))
        out[kind] = (rss + m["Rss"], anon + m["Anonymous"], n + 1)
    return out


def mb(kb):
    return kb / 1024


def show(before, after=None):
    a = by_kind(before)
    b = by_kind(after) if after else {}
    kinds = sorted(set(a) | set(b), key=lambda k: -(b.get(k, a.get(k))[0]))
    print("%-22s %10s %10s %8s" % ("kind", "Rss MB", "anon MB", "count") + ("   %10s %10s %8s %9s" % (
        "Rss MB", "anon MB", "count", "ΔRss MB") if after else ""))
    for k in kinds:
        ra, aa, na = a.get(k, (0, 0, 0))
        line = "%-22s %10.1f %10.1f %8d" % (k, mb(ra), mb(aa), na)
        if after:
            rb, ab, nb = b.get(k, (0, 0, 0))
            line += "   %10.1f %10.1f %8d %+9.1f" % (mb(rb), mb(ab), nb, mb(rb - ra))
        print(line)
    if not after:
        return
    fa, fb = by_kind(before, True), by_kind(after, True)
    grown = sorted(((fb.get(k, (0,))[0] - fa.get(k, (0,))[0], k) for k in set(fa) | set(fb)
                    if k.startswith("file ")), reverse=True)[:12]
    print("\nfiles grown most (Rss MB): " + ", ".join("%s %+.1f" % (k[5:], mb(d)) for d, k in grown if d > 256))
    old = {m["start"]: m for m in before}
    changes = []
    for m in after:
        if m["kind"].startswith("file "):
            continue
        was = old.get(m["start"])
        changes.append((m["Rss"] - (was["Rss"] if was else 0), m, was is None))
    changes.sort(key=lambda c: -c[0])
    print("anonymous mappings grown most:")
    for d, m, new in changes[:15]:
        if d < 512:
            break
        print("  %012x-%012x %-16s %7.1f MB now, %+7.1f MB%s" % (m["start"], m["end"], m["kind"], mb(m["Rss"]),
                                                                   mb(d), " (new)" if new else ""))


def malloc_info(path):
    root = ET.parse(path).getroot()
    print("\nmalloc_info: arena  system MB  free in bins MB (fast + rest, the rest with the top)")
    for heap in root.findall("heap"):
        def total(kind):
            t = heap.find("total[@type='%s']" % kind)
            return int(t.get("size")), int(t.get("count"))
        system = int(heap.find("system[@type='current']").get("size"))
        fast, rest = total("fast"), total("rest")
        print("  %5s  %9.1f  %9.1f (%d blocks fast, %d others)" % (heap.get("nr"), system / 2**20,
                                                                 (fast[0] + rest[0]) / 2**20, fast[1], rest[1]))
    for t in root.findall("total"):
        print("  all: %s %s %.1f MB (%s)" % (t.get("type"), "", int(t.get("size")) / 2**20, t.get("count")))
    for s in root.findall("system"):
        print("  all: system %s %.1f MB" % (s.get("type"), int(s.get("size")) / 2**20))


def main():
    paths = sys.argv[1:]
    xml = [p for p in paths if p.endswith(".xml")]
    smaps = [p for p in paths if not p.endswith(".xml")]
    show(read(smaps[0]), read(smaps[1]) if len(smaps) > 1 else None)
    for p in xml:
        malloc_info(p)


if __name__ == "__main__":
    main()
