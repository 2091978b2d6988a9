// A zipped Collada file with its documents' repeated records shared (collada_zip.h): the archive
// read with minizip, each document rewritten, and the entries written again, stored.
#include "collada_zip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include <unzip.h>
#include <zlib.h>

#include "collada_text.h"
#include "file_name.h"
#include "little_endian.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// The longest entry name read, and the largest entry: a zip archive without its 64-bit
// extensions holds entries and offsets below 4 GiB, and at most 65,535 entries.
constexpr size_t longestName = 4096;
constexpr uint64_t largestArchive = std::numeric_limits<uint32_t>::max();
constexpr size_t mostEntries = 65535;

// The records of a zip archive, by their signatures: an entry's local header, its header in the
// central directory, the end of the central directory. Version 2.0 of the format: stored
// entries.
constexpr uint32_t localHeader = 0x04034b50;
constexpr uint32_t centralHeader = 0x02014b50;
constexpr uint32_t centralEnd = 0x06054b50;
constexpr uint16_t zipVersion = 20;

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

struct Entry {
    std::string name;
    std::vector<char> bytes;
};

// An archive open for reading, closed when this ends.
class Archive {
  public:
    explicit Archive(const std::string &path) : zip_(unzOpen64(path.c_str())) {}
    ~Archive() {
        if (zip_ != nullptr) {
            unzClose(zip_);
        }
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    unzFile get() const { return zip_; }

  private:
    unzFile zip_;
};

// ---------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------

// The current entry of `zip`, inflated (`size` bytes, and a NUL after them); false if it cannot
// be read whole, or its CRC-32 is not the one the archive gives.
bool readEntry(unzFile zip, uint64_t size, std::vector<char> &bytes) {
    bytes.assign(static_cast<size_t>(size) + 1, '\0');
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    uint64_t read = 0;
    while (read < size) {
        const unsigned chunk = static_cast<unsigned>(std::min<uint64_t>(size - read, 1U << 30));
        const int got = unzReadCurrentFile(zip, bytes.data() + read, chunk);
        if (got <= 0) {
            break;
        }
        read += static_cast<uint64_t>(got);
    }
    char more = 0;
    const bool whole = read == size && unzReadCurrentFile(zip, &more, 1) == 0;
    return unzCloseCurrentFile(zip) == UNZ_OK && whole;
}

void put16(std::vector<char> &out, uint32_t value) {
    appendLittleEndian(out, value, 2);
}

void put32(std::vector<char> &out, uint32_t value) {
    appendLittleEndian(out, value, 4);
}

// The header fields that an entry's local and central headers share, from the version needed to
// the length of the name: no flags, stored, no date, its CRC-32 and sizes.
void putCommon(std::vector<char> &out, const Entry &entry, uint32_t crc) {
    put16(out, zipVersion);
    put16(out, 0); // flags
    put16(out, 0); // stored
    put16(out, 0); // time
    put16(out, 0); // date
    put32(out, crc);
    put32(out, static_cast<uint32_t>(entry.bytes.size()));
    put32(out, static_cast<uint32_t>(entry.bytes.size()));
    put16(out, static_cast<uint32_t>(entry.name.size()));
}

// The entries as a zip archive, stored; nothing if it would need the format's 64-bit extensions.
std::vector<char> storedArchive(const std::vector<Entry> &entries) {
    uint64_t total = 22;
    for (const Entry &entry : entries) {
        total += 30 + 46 + 2 * entry.name.size() + entry.bytes.size();
    }
    if (total > largestArchive || entries.size() > mostEntries) {
        return {};
    }
    std::vector<char> out;
    out.reserve(static_cast<size_t>(total));
    std::vector<uint32_t> crcs;
    std::vector<uint32_t> offsets;
    for (const Entry &entry : entries) {
        const uint32_t crc =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef *>(entry.bytes.data()),
                                        static_cast<uInt>(entry.bytes.size())));
        crcs.push_back(crc);
        offsets.push_back(static_cast<uint32_t>(out.size()));
        put32(out, localHeader);
        putCommon(out, entry, crc);
        put16(out, 0); // no extra field
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
    }
    const uint32_t directory = static_cast<uint32_t>(out.size());
    for (size_t i = 0; i < entries.size(); i++) {
        put32(out, centralHeader);
        put16(out, zipVersion); // made by
        putCommon(out, entries[i], crcs[i]);
        put16(out, 0); // no extra field
        put16(out, 0); // no comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, offsets[i]);
        out.insert(out.end(), entries[i].name.begin(), entries[i].name.end());
    }
    const uint32_t directorySize = static_cast<uint32_t>(out.size()) - directory;
    put32(out, centralEnd);
    put16(out, 0); // this disk
    put16(out, 0); // the directory's disk
    put16(out, static_cast<uint32_t>(entries.size()));
    put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, directorySize);
    put32(out, directory);
    put16(out, 0); // no comment
    return out;
}

} // namespace

std::vector<char> zaeShared(const std::string &path) {
    const Archive archive(path);
    unzFile zip = archive.get();
    if (zip == nullptr) {
        return {};
    }
    std::vector<Entry> entries;
    bool shared = false;
    for (int status = unzGoToFirstFile(zip); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[longestName + 1] = {};
        if (status != UNZ_OK ||
            unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename > longestName || info.uncompressed_size > largestArchive) {
            return {};
        }
        Entry entry{std::string(name, info.size_filename), {}};
        std::vector<char> bytes;
        if (!readEntry(zip, info.uncompressed_size, bytes)) {
            return {};
        }
        if (endsWith(entry.name, ".dae")) {
            entry.bytes = colladaShared(std::move(bytes));
            if (!entry.bytes.empty()) {
                shared = true;
                entries.push_back(std::move(entry));
                continue;
            }
            // The rewrite parsed the text in place: a document kept as it is is read again.
            bytes = {};
            if (!readEntry(zip, info.uncompressed_size, bytes)) {
                return {};
            }
        }
        bytes.pop_back(); // the NUL after the bytes read
        entry.bytes = std::move(bytes);
        entries.push_back(std::move(entry));
    }
    return shared ? storedArchive(entries) : std::vector<char>{};
}
