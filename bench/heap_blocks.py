#!/usr/bin/env python3
"""What holds the written memory of a running program's heaps (glibc on x86-64).

    bench/heap_blocks.py PID [MIN_DIRTY_KIB]

For the main heap and every other heap (glibc's arenas: anonymous mappings starting on a 64 MiB
boundary) with at least MIN_DIRTY_KIB (1000) of Private_Dirty, walks the heap's blocks as glibc
lays them out (each a size word, in use when the next one says so) and prints: the heap's size
and written memory, its blocks in use, their bytes and the memory pages they lie on; the sizes in
use that hold most bytes; and the first word of the blocks that point into a file mapping (the
class of a C++ object by its vtable, or a library's data), by file, offset and block size. Blocks
a thread's allocator cache keeps count as in use (their second word is glibc's cache key, the
same in all of them). Reads /proc/PID/maps, smaps and mem: run as the program's user or root,
while the program is still (a block freed during the walk may end it early).
"""
import collections
import re
import struct
import sys

HEAP_ALIGN = 64 << 20


def main():
    pid = int(sys.argv[1])
    min_dirty = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    maps = []
    for line in open(f'/proc/{pid}/maps'):
        m = re.match(r'([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)', line)
        maps.append((int(m.group(1), 16), int(m.group(2), 16), m.group(3), m.group(4)))
    dirty, start = {}, None
    for line in open(f'/proc/{pid}/smaps'):
        m = re.match(r'([0-9a-f]+)-[0-9a-f]+ ', line)
        if m:
            start = int(m.group(1), 16)
        elif line.startswith('Private_Dirty:'):
            dirty[start] = int(line.split()[1])
    mem = open(f'/proc/{pid}/mem', 'rb')

    def word(address):
        mem.seek(address)
        return struct.unpack('<Q', mem.read(8))[0]

    def file_of(value):
        for s, e, _, name in maps:
            if s <= value < e and name and not name.startswith('['):
                return name.split('/')[-1], value - s
        return None, None

    heaps = [(s, e - s) for s, e, _, name in maps if name == '[heap]']
    for s, e, perms, name in maps:
        if not name and s % HEAP_ALIGN == 0 and 'rw' in perms:
            heaps.append((s, word(s + 16)))  # heap_info: arena, previous heap, size
    for base, size in heaps:
        if dirty.get(base, 0) < min_dirty:
            continue
        first, end = find_blocks(word, base, size)
        if first is None:
            print(f'heap {base:x}: its blocks could not be walked')
            continue
        used = []
        at = first
        while at < end:
            length = word(at + 8) & ~7
            following = at + length
            if following < end and word(following + 8) & 1:
                used.append((at, length))
            at = following
        pages = set()
        for at, length in used:
            pages.update(range(at >> 12, ((at + length - 1) >> 12) + 1))
        print(f'heap {base:x}: {size >> 10} KiB, {dirty.get(base)} KiB written; {len(used)} blocks in use, '
              f'{sum(length for _, length in used) >> 10} KiB, on {len(pages)} memory pages')
        sizes = collections.Counter(length for _, length in used)
        print('  sizes (bytes × blocks):', sorted(sizes.items(), key=lambda item: -item[0] * item[1])[:20])
        named = collections.Counter()
        for at, length in used:
            file, offset = file_of(word(at + 16))
            if file:
                named[(file, offset, length)] += 1
        print('  first words into files:', named.most_common(15))


def find_blocks(word, base, size):
    """The first block of the heap and where its blocks end (the top's end, or a heap's fence)."""
    for offset in range(0, 4096, 16):
        at, count = base + offset, 0
        while at < base + size:
            length = word(at + 8) & ~7
            if length == 16:  # the fence at the end of a heap that is not the arena's last
                break
            if length < 32 or at + length > base + size:
                count = -1
                break
            at += length
            count += 1
        if count > 10:
            return base + offset, at
    return None, None


if __name__ == '__main__':
    main()
