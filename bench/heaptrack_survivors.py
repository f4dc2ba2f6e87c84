"""Blocks made after heaptrack attached and never freed, counted per allocation site (size and backtrace), ranked
by count (a small block pins a page as well as a large one) and by bytes.  heaptrack_survivors.py FILE.zst [DEPTH]"""
import collections, subprocess, sys
path = sys.argv[1]
depth = int(sys.argv[2]) if len(sys.argv) > 2 else 8
strings = [""]
ips = [None]
traces = [(0, 0)]
allocs = []
live = collections.Counter()
first_t = {}  # alloc index -> first time seen
now = 0
proc = subprocess.Popen(["zstdcat", path], stdout=subprocess.PIPE, text=True, errors="replace")
for line in proc.stdout:
    k = line[0]
    if k == "+":
        a = int(line[2:], 16); live[a] += 1
    elif k == "-":
        live[int(line[2:], 16)] -= 1
    elif k == "a":
        s, t = line[2:].split(); allocs.append((int(s, 16), int(t, 16)))
    elif k == "t":
        ip, parent = line[2:].split(); traces.append((int(ip, 16), int(parent, 16)))
    elif k == "i":
        parts = line[2:].split()
        fn = strings[int(parts[2], 16)] if len(parts) > 2 else ""
        mod = strings[int(parts[1], 16)] if len(parts) > 1 else ""
        ips.append((fn, mod.rsplit("/", 1)[-1], int(parts[0], 16)))
    elif k == "s":
        strings.append(line[2:].rstrip("\n").split(" ", 1)[-1])
    elif k == "c":
        now = int(line[2:], 16)
def frames(t):
    out = []
    while t and len(out) < depth:
        ip, parent = traces[t]
        fn, mod, addr = ips[ip]
        out.append(fn if fn else "%s+%x" % (mod, addr))
        t = parent
    return out
site_count = collections.Counter(); site_bytes = collections.Counter()
for a, n in live.items():
    if n <= 0: continue
    size, t = allocs[a]
    key = " < ".join(f[:90] for f in frames(t))
    site_count[key] += n; site_bytes[key] += n * size
print("survivors: %d blocks, %.1f MB" % (sum(site_count.values()), sum(site_bytes.values()) / 2**20))
print("\nby count:")
for k, n in site_count.most_common(45):
    print("%7d %9.1f KB  %s" % (n, site_bytes[k] / 1024, k))
print("\nby bytes:")
for k, b in site_bytes.most_common(25):
    print("%7d %9.1f KB  %s" % (site_count[k], b / 1024, k))
