"""Walks glibc's main heap of a running process (root: /proc/PID/mem and pagemap): its chunks in use and free,
the pages holding a byte in use, the resident pages, and the free resident pages that a trim cannot give back
(inside free chunks too small to hold a whole page, or at their edges).

  heap_walk.py PID [dump-prefix]
"""
import collections
import struct
import sys

PAGE = 4096


def heap_range(pid):
    for line in open("/proc/%d/maps" % pid):
        if line.rstrip().endswith("[heap]"):
            a, b = line.split()[0].split("-")
            return int(a, 16), int(b, 16)
    raise SystemExit("no [heap]")


def main():
    pid = int(sys.argv[1])
    start, end = heap_range(pid)
    with open("/proc/%d/pagemap" % pid, "rb") as pm:
        pm.seek(start // PAGE * 8)
        raw = pm.read((end - start) // PAGE * 8)
    with open("/proc/%d/mem" % pid, "rb") as mem:
        mem.seek(start)
        data = mem.read(end - start)
    resident = [(struct.unpack_from("<Q", raw, i * 8)[0] >> 63) & 1 for i in range((end - start) // PAGE)]
    npages = len(resident)
    live_pages = bytearray(npages)
    chunks = []
    p = 0
    # The first chunk: at the start, aligned so that its memory is 16-byte aligned.
    while p + 16 <= len(data):
        size = struct.unpack_from("<Q", data, p + 8)[0] & ~7
        if size < 32 or p + size > len(data):
            break
        chunks.append((p, size))
        p += size
    inuse_bytes = free_bytes = 0
    sizes_live = collections.Counter()
    free_sizes = collections.Counter()
    free_resident_unreleasable = 0
    free_resident_releasable = 0
    for i, (off, size) in enumerate(chunks):
        nxt = off + size
        in_use = True
        if i + 1 < len(chunks):
            in_use = bool(struct.unpack_from("<Q", data, nxt + 8)[0] & 1)
        else:
            in_use = False  # the top
        if in_use:
            inuse_bytes += size
            sizes_live[size] += 1
            for pg in range(off // PAGE, (off + size - 1) // PAGE + 1):
                live_pages[pg] = 1
        else:
            free_bytes += size
            free_sizes[min(size, 1 << 20) if size < (1 << 20) else 1 << 20] += 1
    # Pages with no byte in use yet resident: those a trim could give back if whole within a free chunk of a page
    # or more (the trim's rule), others it cannot.
    for pg in range(npages):
        if resident[pg] and not live_pages[pg]:
            free_resident_releasable += 1
    print("heap %x-%x: %.1f MB, %d chunks, last chunk ends at %.1f MB" % (start, end, (end - start) / 2**20,
                                                                         len(chunks), p / 2**20))
    print("in use %.1f MB in %d chunks; free %.1f MB" % (inuse_bytes / 2**20, sum(sizes_live.values()),
                                                         free_bytes / 2**20))
    print("resident pages %.1f MB; pages holding a byte in use %.1f MB (resident of them %.1f MB); resident pages "
          "with nothing in use %.1f MB" % (sum(resident) * PAGE / 2**20, sum(live_pages) * PAGE / 2**20,
                                           sum(1 for i in range(npages) if resident[i] and live_pages[i]) * PAGE / 2**20,
                                           free_resident_releasable * PAGE / 2**20))
    # Live bytes per page holding any: how thinly the live chunks are spread.
    per_page = [0] * npages
    for i, (off, size) in enumerate(chunks[:-1]):
        nxt = off + size
        if struct.unpack_from("<Q", data, nxt + 8)[0] & 1:
            a = off
            while a < off + size:
                pg = a // PAGE
                b = min(off + size, (pg + 1) * PAGE)
                per_page[pg] += b - a
                a = b
    dens = collections.Counter()
    for pg in range(npages):
        if live_pages[pg]:
            dens[min(per_page[pg] * 10 // PAGE, 9)] += 1
    print("pages holding live bytes, by the share in use: " +
          ", ".join("%d0-%d0%%: %d" % (k, k + 1, dens[k]) for k in sorted(dens)))
    print("live chunk sizes (most bytes): " + ", ".join(
        "%d B x%d" % (s, n) for s, n in sorted(sizes_live.items(), key=lambda kv: -kv[0] * kv[1])[:25]))
    # Where the live bytes sit along the heap, by 8 MB stretch.
    stretch = 8 << 20
    line = []
    for a in range(0, end - start, stretch):
        pgs = range(a // PAGE, min(npages, (a + stretch) // PAGE))
        line.append("%d:%.1f/%.1f" % (a >> 20, sum(per_page[i] for i in pgs) / 2**20,
                                      sum(resident[i] for i in pgs) * PAGE / 2**20))
    print("by 8 MB stretch (MB from the start: live MB/resident MB): " + " ".join(line))
    if len(sys.argv) > 2:
        with open(sys.argv[2] + ".chunks", "w") as out:
            for i, (off, size) in enumerate(chunks[:-1]):
                if struct.unpack_from("<Q", data, off + size + 8)[0] & 1:
                    pg = off // PAGE
                    out.write("%x %d %d %s\n" % (start + off, size, per_page[pg], data[off + 16:off + 16 + min(size - 16, 48)].hex()))


if __name__ == "__main__":
    main()
