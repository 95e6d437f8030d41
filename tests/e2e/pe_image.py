"""A small reader of the PE images we ship: the header fields that Windows acts on, the
sections, the imported DLLs and their functions, the .gnu_debuglink that names the symbols file, the
VERSIONINFO resource and the manifest. Every offset read from a file is checked against its length: a
broken image raises ValueError, never reads past its end."""
import struct
import zlib
from pathlib import Path

DEBUG_SECTION_PREFIXES = (".debug", ".zdebug", ".stab")
# The data directory entry of the certificate table (an Authenticode signature): a file
# offset and a size, not an address.
DIRECTORY_SECURITY = 4
RT_VERSION = 16
RT_MANIFEST = 24
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD


class PeImage:
    """The few header fields checked here, the sections and the names of the imported DLLs."""

    def __init__(self, path):
        self.path = Path(path)
        self.data = self.path.read_bytes()
        data = self.data
        if data[:2] != b"MZ":
            raise ValueError("%s is not an MZ image" % path)
        pe = self._unpack("<I", 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("%s has no PE signature" % path)
        (self.machine, sections, self.timestamp, symbol_table, symbol_count, optional_size,
         self.characteristics) = self._unpack("<HHIIIHH", pe + 4)
        opt = pe + 24
        self.magic = self._unpack("<H", opt)[0]
        # The checksum covers the whole file, a signature included.
        self.checksum_offset = opt + 64
        self.subsystem, self.dll_characteristics = self._unpack("<HH", opt + 68)
        directories = opt + (96 if self.magic == 0x10B else 112)
        directory_count = self._unpack("<I", directories - 4)[0]
        self.directories = [self._unpack("<II", directories + 8 * i) for i in range(min(directory_count, 16))]
        strings = symbol_table + 18 * symbol_count if symbol_table else None
        self.sections = []
        for i in range(sections):
            s = opt + optional_size + 40 * i
            raw_name = self._slice(s, 8).rstrip(b"\0")
            vsize, vaddr, rsize, rptr = self._unpack("<IIII", s + 8)
            self.sections.append((self._section_name(raw_name, strings), vaddr, max(vsize, rsize), rptr, rsize))

    def _unpack(self, fmt, offset):
        if offset < 0 or offset + struct.calcsize(fmt) > len(self.data):
            raise ValueError("%s: read of %s at 0x%x is past the end" % (self.path, fmt, offset))
        return struct.unpack_from(fmt, self.data, offset)

    def _slice(self, offset, size):
        if offset < 0 or size < 0 or offset + size > len(self.data):
            raise ValueError("%s: %d bytes at 0x%x are past the end" % (self.path, size, offset))
        return self.data[offset:offset + size]

    def _c_string(self, offset, limit=256):
        end = self.data.find(b"\0", offset, offset + limit)
        if offset < 0 or end < 0:
            raise ValueError("%s: unterminated name at 0x%x" % (self.path, offset))
        return self.data[offset:end].decode("ascii")

    def _section_name(self, raw_name, strings):
        """Names longer than 8 characters are `/<offset>` into the COFF string table."""
        name = raw_name.decode("ascii", "replace")
        if name.startswith("/") and name[1:].isdigit() and strings is not None:
            return self._c_string(strings + int(name[1:]))
        return name

    def offset_of(self, rva):
        for _, vaddr, size, rptr, _ in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rptr
        raise ValueError("RVA 0x%x is in no section" % rva)

    @property
    def imports(self):
        """Read on demand: a symbols file has the headers of its image but not its contents."""
        if len(self.directories) < 2 or not self.directories[1][0]:
            return []
        names = []
        offset = self.offset_of(self.directories[1][0])
        for _ in range(1024):
            name_rva = self._unpack("<I", offset + 12)[0]
            if name_rva == 0:
                return names
            names.append(self._c_string(self.offset_of(name_rva)))
            offset += 20
        raise ValueError("%s: import directory without end" % self.path)

    def imported_functions(self):
        """{DLL name: [function name, or "#<ordinal>"]} in the order of the import table."""
        if len(self.directories) < 2 or not self.directories[1][0]:
            return {}
        wide = self.magic == 0x20B
        entry_format, ordinal_flag = ("<Q", 1 << 63) if wide else ("<I", 1 << 31)
        entry_size = 8 if wide else 4
        imports = {}
        descriptor = self.offset_of(self.directories[1][0])
        for _ in range(1024):
            lookup_rva, _, _, name_rva, address_rva = self._unpack("<IIIII", descriptor)
            if name_rva == 0:
                return imports
            # The lookup table, or the address table where a linker left the lookup table out.
            entry = self.offset_of(lookup_rva or address_rva)
            functions = []
            for _ in range(65536):
                value = self._unpack(entry_format, entry)[0]
                if value == 0:
                    break
                if value & ordinal_flag:
                    functions.append("#%d" % (value & 0xFFFF))
                else:
                    functions.append(self._c_string(self.offset_of(value & 0x7FFFFFFF) + 2))
                entry += entry_size
            else:
                raise ValueError("%s: import lookup table without end" % self.path)
            imports[self._c_string(self.offset_of(name_rva))] = functions
            descriptor += 20
        raise ValueError("%s: import directory without end" % self.path)

    def section_names(self):
        return [section[0] for section in self.sections]

    def section_data(self, name):
        for section_name, _, _, rptr, rsize in self.sections:
            if section_name == name:
                return self._slice(rptr, rsize)
        return None

    def debuglink(self):
        """(file name, CRC-32) from the .gnu_debuglink section, or None. The section holds
        the name, NUL, padding to 4 bytes, then the little-endian CRC-32 of the file."""
        data = None
        for name in self.section_names():
            # A stripped image has no string table, so the long name may be cut to 8 characters.
            if name in (".gnu_debuglink", ".gnu_deb"):
                data = self.section_data(name)
        if data is None:
            return None
        end = data.find(b"\0")
        if end <= 0:
            raise ValueError("%s: empty debuglink" % self.path)
        crc_at = (end + 4) & ~3
        if crc_at + 4 > len(data):
            raise ValueError("%s: debuglink without checksum" % self.path)
        return data[:end].decode("utf-8"), struct.unpack_from("<I", data, crc_at)[0]

    def version_resource(self):
        """(fixed file version, fixed product version, {string name: value}) of the first
        VERSIONINFO resource; the fixed versions as 4-tuples."""
        return parse_version_info(self.resource(RT_VERSION)[1])

    def manifest(self):
        """(resource id, bytes) of the manifest: id 1 for a program's, 2 for a DLL's."""
        return self.resource(RT_MANIFEST)

    def resource(self, type_id):
        """(id, bytes) of the first resource of a type, in its first language."""
        if len(self.directories) < 3 or not self.directories[2][0]:
            raise ValueError("%s has no resources" % self.path)
        root = self.offset_of(self.directories[2][0])
        names = self._resource_entry(root, root, type_id)
        for name, target in self._resource_entries(root, names):
            if not target & 0x80000000:
                raise ValueError("%s: resource %d without a language level" % (self.path, type_id))
            entry = self._first_entry(root, self._subdirectory(root, target))
            data_rva, size = self._unpack("<II", entry)
            return (None if name & 0x80000000 else name), self._slice(self.offset_of(data_rva), size)
        raise ValueError("%s: no resource of type %d" % (self.path, type_id))

    def _resource_entries(self, root, directory):
        named, ids = self._unpack("<HH", directory + 12)
        for i in range(min(named + ids, 4096)):
            yield self._unpack("<II", directory + 16 + 8 * i)

    def _resource_entry(self, root, directory, wanted_id):
        for name, target in self._resource_entries(root, directory):
            if not name & 0x80000000 and name == wanted_id:
                return self._subdirectory(root, target)
        raise ValueError("%s has no resource of type %d" % (self.path, wanted_id))

    def _first_entry(self, root, directory):
        for _, target in self._resource_entries(root, directory):
            return self._subdirectory(root, target) if target & 0x80000000 else root + target
        raise ValueError("%s: empty resource directory" % self.path)

    @staticmethod
    def _subdirectory(root, target):
        return root + (target & 0x7FFFFFFF)


def _align4(n):
    return (n + 3) & ~3


def _version_node(block, offset):
    """One node of a VERSIONINFO tree: (key, value, children, end offset)."""
    if offset + 6 > len(block):
        raise ValueError("VERSIONINFO node past the end")
    length, value_length, value_type = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    if length < 6 or end > len(block):
        raise ValueError("VERSIONINFO node of bad length %d" % length)
    key_end = offset + 6
    while key_end + 1 < end and block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[offset + 6:key_end].decode("utf-16-le")
    value_at = _align4(key_end + 2)
    value_size = value_length * 2 if value_type == 1 else value_length
    value = block[value_at:min(value_at + value_size, end)]
    if value_type == 1:
        value = value.decode("utf-16-le").rstrip("\0")
    children = []
    child = _align4(value_at + value_size)
    while child + 6 <= end:
        node = _version_node(block, child)
        children.append(node)
        child = _align4(node[3])
    return key, value, children, end


def parse_version_info(block):
    key, fixed, children, _ = _version_node(block, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise ValueError("not a VS_VERSION_INFO block")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != VS_FIXEDFILEINFO_SIGNATURE:
        raise ValueError("VS_FIXEDFILEINFO signature 0x%08x" % signature)

    def four(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, value, _, _ in entries:
                    strings[name] = value
    return four(file_ms, file_ls), four(product_ms, product_ls), strings


def gnu_debuglink_crc(path):
    return zlib.crc32(Path(path).read_bytes()) & 0xFFFFFFFF
