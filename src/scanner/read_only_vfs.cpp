// SPDX-License-Identifier: GPL-3.0-or-later
#include "scanner/read_only_vfs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace tarnwick {

namespace {

constexpr char vfsName[] = "tarnwick-read-only";

// Every page is read as SQLite asks for it, straight from the file: the kernel's read-ahead already
// serves a table scan, and copying larger pieces through a buffer of our own measured slower. Memory
// maps are not used, since the owner may shorten its file at any moment.

struct File {
    sqlite3_file base;
    sqlite3_file* real;              // the underlying file, right after this struct
    std::vector<void*>* shmRegions;  // the log's index, for the database file only
};

sqlite3_vfs* underlying() {
    static sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs;
}

sqlite3_file* real(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

int fileClose(sqlite3_file* file) {
    File* self = reinterpret_cast<File*>(file);
    if (self->shmRegions) {
        for (void* region : *self->shmRegions) std::free(region);
        delete self->shmRegions;
        self->shmRegions = nullptr;
    }
    return self->real->pMethods ? self->real->pMethods->xClose(self->real) : SQLITE_OK;
}

int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int fileWrite(sqlite3_file*, const void*, int, sqlite3_int64) {
    return SQLITE_READONLY;
}

int fileTruncate(sqlite3_file*, sqlite3_int64) {
    return SQLITE_READONLY;
}

int fileSync(sqlite3_file*, int) {
    return SQLITE_OK;
}

int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return real(file)->pMethods->xFileSize(real(file), size);
}

// The owner's locks are neither taken nor waited for.
int fileLock(sqlite3_file*, int) {
    return SQLITE_OK;
}

int fileCheckReservedLock(sqlite3_file*, int* reserved) {
    *reserved = 0;
    return SQLITE_OK;
}

int fileControl(sqlite3_file*, int, void*) {
    return SQLITE_NOTFOUND;
}

int fileSectorSize(sqlite3_file* file) {
    return real(file)->pMethods->xSectorSize(real(file));
}

int fileDeviceCharacteristics(sqlite3_file*) {
    return 0;
}

// The log's index lives here, private: SQLite rebuilds it from the log when it finds it empty.
int shmMap(sqlite3_file* file, int region, int regionSize, int, void volatile** mapped) {
    File* self = reinterpret_cast<File*>(file);
    if (!self->shmRegions) return SQLITE_IOERR_SHMMAP;
    auto& regions = *self->shmRegions;
    while (regions.size() <= static_cast<std::size_t>(region)) {
        void* memory = std::calloc(1, static_cast<std::size_t>(regionSize));
        if (!memory) return SQLITE_NOMEM;
        regions.push_back(memory);
    }
    *mapped = regions[static_cast<std::size_t>(region)];
    return SQLITE_OK;
}

int shmLock(sqlite3_file*, int, int, int) {
    return SQLITE_OK;
}

void shmBarrier(sqlite3_file*) {
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

int shmUnmap(sqlite3_file* file, int) {
    File* self = reinterpret_cast<File*>(file);
    if (self->shmRegions) {
        for (void* region : *self->shmRegions) std::free(region);
        self->shmRegions->clear();
    }
    return SQLITE_OK;
}

const sqlite3_io_methods methods = {
    2,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileLock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    nullptr,
    nullptr,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File* self = reinterpret_cast<File*>(file);
    std::memset(static_cast<void*>(self), 0, sizeof(File));
    self->real = reinterpret_cast<sqlite3_file*>(self + 1);
    // Only the owner's files, and only for reading; the connection keeps its temporary data in
    // memory, so it has no files of its own.
    if (!name || !(flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL | SQLITE_OPEN_MAIN_JOURNAL)))
        return SQLITE_CANTOPEN;
    // Opening a FIFO for reading waits for a writer, for ever: only regular files are opened.
    struct stat st;
    if (::stat(name, &st) == 0 && !S_ISREG(st.st_mode)) return SQLITE_CANTOPEN;
    const int realFlags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_DELETEONCLOSE |
                                     SQLITE_OPEN_EXCLUSIVE)) |
                          SQLITE_OPEN_READONLY;
    const int opened = underlying()->xOpen(underlying(), name, self->real, realFlags, outFlags);
    if (opened != SQLITE_OK) {
        self->real->pMethods = nullptr;
        return opened;
    }
    if (flags & SQLITE_OPEN_MAIN_DB) self->shmRegions = new (std::nothrow) std::vector<void*>();
    if (outFlags) *outFlags = (*outFlags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    file->pMethods = &methods;
    return SQLITE_OK;
}

// Nothing of the owner's is ever deleted (SQLite may want to remove a journal it thinks stale).
int vfsDelete(sqlite3_vfs*, const char*, int) {
    return SQLITE_OK;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    return underlying()->xAccess(underlying(), name, flags, result);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return underlying()->xFullPathname(underlying(), name, size, out);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return underlying()->xRandomness(underlying(), size, out);
}

int vfsSleep(sqlite3_vfs*, int micros) {
    return underlying()->xSleep(underlying(), micros);
}

int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return underlying()->xCurrentTime(underlying(), now);
}

int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return underlying()->xGetLastError(underlying(), size, out);
}

}  // namespace

const char* readOnlyVfsName() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        static sqlite3_vfs vfs{};
        vfs.iVersion = 1;
        vfs.szOsFile = static_cast<int>(sizeof(File)) + underlying()->szOsFile;
        vfs.mxPathname = underlying()->mxPathname;
        vfs.zName = vfsName;
        vfs.xOpen = vfsOpen;
        vfs.xDelete = vfsDelete;
        vfs.xAccess = vfsAccess;
        vfs.xFullPathname = vfsFullPathname;
        vfs.xRandomness = vfsRandomness;
        vfs.xSleep = vfsSleep;
        vfs.xCurrentTime = vfsCurrentTime;
        vfs.xGetLastError = vfsGetLastError;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfsName;
}

}  // namespace tarnwick
