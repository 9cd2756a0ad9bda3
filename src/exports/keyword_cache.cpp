// SPDX-License-Identifier: MIT
// The per-thread cache of Lex's keyword sets.  Each thread has its own, so
// Lex calls of several editors on several threads share nothing and take no
// lock; a thread that styles for two editors with different lists reloads
// the sets each time the lists it is given change.
//
// The sets are shared, never changed: a Lex called from inside Lex on the
// same thread (the editor's message callback may do that) with other lists
// puts new sets in the cache, and the scan outside it keeps the old ones.
//
// On Windows the caches live in memory of the library's own, reached
// through a TLS slot, and are freed when their thread ends or the DLL is
// unloaded (DllMain): a destructor registered with the runtime for a
// thread_local would outlive a DLL unloaded while the thread still runs.
#include "exports/keyword_cache.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "exports/lex_status.h"
#include "keywords/word_list.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace formulalex::exports {

namespace {

struct Cache {
    bool valid = false;
    bool present[2] = {false, false};  // a list was given (not null)
    std::string lists[2];
    SharedKeywordSet sets[2];
#if defined(_WIN32)
    Cache *previous = nullptr, *next = nullptr;  // every thread's cache, for the unload
#endif
};

#if defined(_WIN32)

DWORD slot = TLS_OUT_OF_INDEXES;
CRITICAL_SECTION guard;  // over `caches`, taken when a thread's cache comes or goes
Cache *caches = nullptr;

// The calling thread's cache, made on first use; null without memory or slot.
Cache *ThreadCache() {
    if (slot == TLS_OUT_OF_INDEXES) return nullptr;
    if (auto *cache = static_cast<Cache *>(TlsGetValue(slot))) return cache;
    auto *cache = new (std::nothrow) Cache();
    if (cache == nullptr) return nullptr;
    if (!TlsSetValue(slot, cache)) {
        delete cache;
        return nullptr;
    }
    EnterCriticalSection(&guard);
    cache->next = caches;
    if (caches != nullptr) caches->previous = cache;
    caches = cache;
    LeaveCriticalSection(&guard);
    return cache;
}

void FreeCache(Cache *cache) {
    if (cache == nullptr) return;
    EnterCriticalSection(&guard);
    (cache->previous != nullptr ? cache->previous->next : caches) = cache->next;
    if (cache->next != nullptr) cache->next->previous = cache->previous;
    LeaveCriticalSection(&guard);
    delete cache;
}

#else

Cache *ThreadCache() {
    thread_local Cache cache;
    return &cache;
}

#endif

bool Matches(const Cache &cache, const char *const (&lists)[2]) {
    if (!cache.valid) return false;
    for (int i = 0; i < 2; ++i) {
        if ((lists[i] != nullptr) != cache.present[i]) return false;
        if (lists[i] != nullptr && std::strcmp(lists[i], cache.lists[i].c_str()) != 0) return false;
    }
    return true;
}

// Sets of their own for the lists; false, with the status text saying so,
// when a list was longer than the bound: its set is then empty.
bool Load(SharedKeywordSet (&sets)[2], const char *const (&lists)[2]) {
    bool loaded = true;
    for (int i = 0; i < 2; ++i) {
        if (lists[i] == nullptr) {
            sets[i] = SharedKeywordSet();
            continue;
        }
        LoadResult result;
        sets[i] = LoadShared(lists[i], result);
        loaded = result != LoadResult::REFUSED && loaded;
    }
    if (!loaded) RecordLexFailure(ScanFailure::kKeywordListTooLong);
    return loaded;
}

}  // namespace

void ShareKeywordSets(CMyLexer &scanner, const char *const *words) {
    const EditorWordLists given(words);
    SharedKeywordSet sets[2];
    Cache *cache = ThreadCache();
    if (cache == nullptr) {
        Load(sets, given.lists);  // no cache: sets for this scanner alone
    } else {
        if (!Matches(*cache, given.lists)) {
            cache->valid = false;
            for (int i = 0; i < 2; ++i) {
                cache->present[i] = given.lists[i] != nullptr;
                cache->lists[i].assign(given.lists[i] == nullptr ? "" : given.lists[i]);
            }
            // A list refused is looked at again on every call, not cached.
            cache->valid = Load(cache->sets, given.lists);
        }
        sets[0] = cache->sets[0];
        sets[1] = cache->sets[1];
    }
    scanner.ShareKeywordSets(std::move(sets[0]), std::move(sets[1]));
}

}  // namespace formulalex::exports

#if defined(_WIN32)
// The caches' slot and list come with the DLL and go with it; a thread's
// cache goes with its thread.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    using namespace formulalex::exports;
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        InitializeCriticalSection(&guard);
        slot = TlsAlloc();
        break;
    case DLL_THREAD_DETACH:
        if (slot != TLS_OUT_OF_INDEXES) FreeCache(static_cast<Cache *>(TlsGetValue(slot)));
        break;
    case DLL_PROCESS_DETACH:
        while (caches != nullptr) FreeCache(caches);
        if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
        slot = TLS_OUT_OF_INDEXES;
        DeleteCriticalSection(&guard);
        break;
    default: break;
    }
    return TRUE;
}
#endif
