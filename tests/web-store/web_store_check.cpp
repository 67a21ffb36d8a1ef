// The web build's preference store, analytics log and device calls, compiled with emscripten
// and run in node over the fake browser of fake_browser.js. Each run is one step of a scenario
// that `run` drives (a later run over the same storage file is a reload of the page):
//
//   web_store_check write | read | damaged | full | blocked | vibrate | silent | hidden | measure
//
// Prints what did not hold and exits 1 then, 0 when everything did. The same program runs in
// Chromium (chromium_check.mjs) over the real local storage; "measure" prints timings there.
//
// The native test binary takes every .cpp under tests/, this one too: there it is empty.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/device/analytics.h"
#include "platform/store/browser_storage.h"
#include "platform/store/preference_store.h"

extern "C" {
// Runs one named step per process against the preference store, the analytics log and the two
// device calls. main sends log messages of level Error and above into the shared errors list,
// picks the step from its first argument and turns the shared failures count into the exit status.
// Write fills the storage from the three k tables, and Read compares a later process's view with
// the same tables, so Read needs a storage that Write has just filled. Read also deletes a key, so
// it passes once per Write. The storage steps reach the data through Open and OpenBrowserStorage,
// and report through Check.
int stairrun_vibrate(const int* milliseconds, int count);
int stairrun_page_hidden();
}

// The calls the fake navigator.vibrate received, as JSON.
EM_JS(char*, fake_vibrations, (), {
    var text = JSON.stringify(globalThis.fakeVibrations || []);
    var size = lengthBytesUTF8(text) + 1;
    var pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});

// Replaces the whole global document with an object that has nothing but visibilityState. Once
// called, the process cannot get back to having no document, which fixes the order in Hidden.
EM_JS(void, fake_document, (int hidden), {
    globalThis.document = {visibilityState : hidden ? 'hidden' : 'visible'};
});

namespace {

using platform::PreferenceStore;

// Raised by Check alone; main reads it after the step to choose the printed verdict and the exit
// status.
int failures = 0;
// Filled by the log sink that main installs. It grows over the whole process and no step clears
// it, so the size checks count every error since the start.
std::vector<std::string> errors;

// A failed check does not stop the step, so code after it must guard itself before it relies on
// what was checked, as Read does with its lines.
void Check(bool holds, const std::string& what) {
    if (holds) return;
    ++failures;
    std::cout << "FAILED: " << what << "\n";
}

// As JSON, so that NULs, newlines and broken UTF-8 in a key show.
std::string Quote(const std::string& text) {
    // The third argument escapes everything outside ASCII, and the replace handler puts U+FFFD
    // where bytes are not UTF-8. With the default strict handler the key "\xff" would throw here
    // instead of being printed.
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// Each error goes on a line of its own; without errors nothing is added, so the result can be
// appended to any message.
std::string AllErrors() {
    std::string text;
    for (const std::string& e : errors) text += "\n  " + e;
    return text;
}

bool ErrorsMention(const std::string& needle) {
    for (const std::string& e : errors) {
        if (e.find(needle) != std::string::npos) return true;
    }
    return false;
}

// Compares floats by representation: -0.0f == 0.0f holds, so a plain comparison would miss a lost
// sign. Copying the bytes avoids reading a float through a pointer of another type.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct IntCase {
    std::string key;
    int value;
};
struct FloatCase {
    std::string key;
    float value;
};
struct TextCase {
    std::string key;
    std::string value;
};

// Keys must differ across all three tables, since CheckAll expects one entry per key. The key with
// a NUL is given its length of 4; built from the bare literal it would end after "k". "\xff" is a
// single byte that is not valid UTF-8.
const std::vector<IntCase> kInts = {
    {"Level", 7},
    {"int.min", std::numeric_limits<int>::min()},
    {"int.max", std::numeric_limits<int>::max()},
    {"", -1},
    {std::string("k\0ey", 4), 2},
    {"a\\b", 3},
    {"имя", 4},
    {"\xff", 5},
};
// Values that a careless trip through text loses: 0.1f needs nine significant digits, the zero
// needs its sign, and the smallest subnormal must not become zero.
const std::vector<FloatCase> kFloats = {
    {"tenth", 0.1f},
    {"minus.zero", -0.0f},
    {"subnormal", std::numeric_limits<float>::denorm_min()},
    {"max", std::numeric_limits<float>::max()},
    {"minus.inf", -std::numeric_limits<float>::infinity()},
};
// Texts that could be mistaken for something else: "12" must stay text and not read as an int, and
// the raw string holds real backslashes, so its \x41 must not come back as the letter A. The text
// with a NUL is three characters long.
const std::vector<TextCase> kTexts = {
    {"digits", "12"},
    {"empty", ""},
    {"quotes", R"(it's a "quote")"},
    {"lines", "one\ntwo\r\n"},
    {"unicode", "Лестница 🏃 階段"},
    {"nul", std::string("a\0b", 3)},
    {"bytes", "\xff\xfe\x80"},
    {"escape-like", R"(C:\x41\0\)"},
    {"typed-like", "i:3"},
};

void WriteAll(PreferenceStore& store) {
    for (const auto& c : kInts) store.SetInt(c.key, c.value);
    for (const auto& c : kFloats) store.SetFloat(c.key, c.value);
    for (const auto& c : kTexts) store.SetString(c.key, c.value);
}

void CheckAll(const PreferenceStore& store) {
    for (const auto& c : kInts) {
        // Flipping the lowest bit gives a default that differs from any expected value (7 gives 6,
        // -1 gives -2), so a missing key cannot pass.
        Check(store.GetInt(c.key, c.value ^ 1) == c.value, "int under " + Quote(c.key));
        Check(store.GetString(c.key, "none") == "none", "int under " + Quote(c.key) + " reads as no text");
    }
    for (const auto& c : kFloats) {
        // No entry of kFloats is 1.5, so a key that falls back to the default fails.
        Check(Bits(store.GetFloat(c.key, 1.5f)) == Bits(c.value), "float under " + Quote(c.key));
        // A key holding another type must give the caller's default; -7 is in none of the tables.
        Check(store.GetInt(c.key, -7) == -7, "float under " + Quote(c.key) + " reads as no int");
    }
    for (const auto& c : kTexts) {
        // The default is one character longer than the expected text and so can never equal it.
        Check(store.GetString(c.key, c.value + "?") == c.value, "text under " + Quote(c.key));
        Check(store.GetInt(c.key, -7) == -7, "text under " + Quote(c.key) + " reads as no int");
    }
    // 8 ints, 5 floats and 9 texts make 22. Two keys that ran into one, such as one cut at its NUL
    // and another "k", would lower the count; preferences left from elsewhere would raise it.
    Check(store.Entries().size() == kInts.size() + kFloats.size() + kTexts.size(), "one entry per key");
}

std::unique_ptr<PreferenceStore> Open() { return PreferenceStore::Open("/data/prefs.sqlite"); }

// Reads the raw log from the storage, past StorageAnalytics, so the steps see what was really
// kept. A failed read is counted through Check, and the caller still gets an optional to test.
std::optional<std::string> StoredAnalytics() {
    std::optional<std::string> log;
    std::string error;
    auto storage = platform::OpenBrowserStorage();
    Check(storage->Get(platform::kBrowserAnalyticsKey, &log, &error), "reading the analytics log: " + error);
    return log;
}

void Write() {
    auto store = Open();
    Check(store->persistent(), "the store is persistent");
    WriteAll(*store);
    // Checked in the writing process as well, so that a value already wrong here is told apart
    // from one lost by the reload.
    CheckAll(*store);
    platform::StorageAnalytics analytics(platform::OpenBrowserStorage(), platform::kBrowserAnalyticsKey);
    // This call and the two events below make the three lines that Read counts.
    analytics.Initialize();
    analytics.ProgressionEvent(platform::ProgressionStatus::Start, "7");
    analytics.ProgressionEvent(platform::ProgressionStatus::Complete, "7");
    Check(errors.empty(), "no errors" + AllErrors());
}

void Read() {
    auto store = Open();
    Check(store->persistent(), "the reopened store is persistent");
    CheckAll(*store);
    const std::string formatted = platform::FormatEntries(*store);
    // The newlines on both sides make this match a whole line: neither "Level=70" nor a key that
    // merely ends in "Level" would do. The first one also asks for some line before it.
    Check(formatted.find("\nLevel=7\n") != std::string::npos, "FormatEntries has Level=7: " + Quote(formatted));
    // 0.100000001 is 0.1f in nine significant digits, enough to read the same float back.
    Check(formatted.find("\ntenth=0.100000001\n") != std::string::npos,
          "FormatEntries has the float: " + Quote(formatted));
    std::optional<std::string> log = StoredAnalytics();
    Check(log.has_value(), "the analytics log is kept");
    if (log) {
        std::vector<std::string> lines;
        size_t start = 0;
        // Cuts the log at its newlines: "a\nb\n" gives "a" and "b". Text after the last newline is
        // not counted, so a third line without its newline fails the count below.
        for (size_t end; (end = log->find('\n', start)) != std::string::npos; start = end + 1) {
            lines.push_back(log->substr(start, end - start));
        }
        Check(lines.size() == 3, "three analytics lines: " + Quote(*log));
        // The count check above does not stop the step, and lines[2] must not be read from a
        // shorter list.
        if (lines.size() == 3) {
            Check(nlohmann::json::parse(lines[0]).at("type") == "initialize", "first line: " + lines[0]);
            Check(nlohmann::json::parse(lines[2]).at("status") == "Complete", "last line: " + lines[2]);
        }
    }
    store->DeleteKey("Level");
    // The first store is still alive here, so the deletion must have reached the storage already
    // and cannot wait for that store's destructor.
    Check(!Open()->HasKey("Level"), "a deletion lasts across a reload");
    Check(errors.empty(), "no errors" + AllErrors());
}

// `run` seeds the storage with these before this step.
void Damaged() {
    auto store = Open();
    Check(store->GetInt("good", -1) == 5, "the good value next to damaged ones");
    for (const char* key : {"bare", "tag", "nan", "escape"}) {
        Check(!store->HasKey(key), std::string("the damaged '") + key + "' is ignored");
        // The quotes are part of the search, so 'tag' is found only as a quoted key and not inside
        // another word.
        Check(ErrorsMention(std::string("'") + key + "'"), std::string("an error names '") + key + "'" + AllErrors());
    }
    Check(platform::FormatEntries(*store) == "good=5\n", "only the good value is listed");
}

// Needs a storage that already holds good = 5 and refuses writes. Reading must go on working while
// the new values live in memory only.
void Full() {
    auto store = Open();
    Check(!store->persistent(), "a store that cannot write is session-only");
    Check(store->GetInt("good", -1) == 5, "what was stored is still read");
    store->SetInt("Level", 3);
    store->SetString("name", "Ann");
    Check(store->GetInt("Level") == 3 && store->GetString("name") == "Ann", "the session keeps its values in memory");
    // Opening and two Set calls together may report just one error, so a full storage does not
    // fill the log with one message per write.
    Check(errors.size() == 1 && ErrorsMention("QuotaExceededError"),
          "one error, with the browser's reason" + AllErrors());
}

void Blocked() {
    auto store = Open();
    Check(!store->persistent(), "a store without storage is session-only");
    store->SetInt("Level", 3);
    Check(store->GetInt("Level") == 3, "the session keeps its values in memory");
    // The analytics log gets its own storage object, and its failure must be reported under its
    // own key, apart from the store's.
    platform::StorageAnalytics analytics(platform::OpenBrowserStorage(), platform::kBrowserAnalyticsKey);
    analytics.Initialize();
    analytics.ProgressionEvent(platform::ProgressionStatus::Start, "1");
    Check(ErrorsMention("SecurityError"), "the browser's reason is given" + AllErrors());
    Check(ErrorsMention(platform::kBrowserAnalyticsKey), "the analytics key is named" + AllErrors());
    // Leaves room for the store and the log to report separately, but not for an error at each
    // step of the way.
    Check(errors.size() <= 3, "no error per call" + AllErrors());
}

std::string Vibrations() {
    char* text = fake_vibrations();
    std::string copy(text);
    // The text was allocated with _malloc on the same heap that free serves; it is copied first
    // because the pointer is dead afterwards.
    std::free(text);
    return copy;
}

void Vibrate() {
    const int tap[] = {25};
    const int pattern[] = {20, 80, 40};
    Check(stairrun_vibrate(tap, 1) == 1, "a tap is played");
    Check(stairrun_vibrate(pattern, 3) == 1, "a pattern is played");
    // The list holds every call of the process in order, so it must have been empty at the start.
    // One duration arrives as a bare number, several as an array.
    Check(Vibrations() == "[25,[20,80,40]]", "navigator.vibrate got a number, then the pattern: " + Vibrations());
}

// No navigator.vibrate, or one that throws: nothing is played and nothing escapes.
void Silent() {
    const int tap[] = {25};
    // 0 stands for not played, where Vibrate expects 1. Reaching the end of the step shows that no
    // exception came through.
    Check(stairrun_vibrate(tap, 1) == 0, "nothing is played");
}

void Hidden() {
    // Must come first: after fake_document there is always a document.
    Check(stairrun_page_hidden() == 0, "without a document the page counts as shown");
    fake_document(1);
    Check(stairrun_page_hidden() == 1, "a hidden document");
    fake_document(0);
    Check(stairrun_page_hidden() == 0, "a visible document");
}

double Milliseconds(double start) { return emscripten_get_now() - start; }

// What the store and the log cost over the real local storage: per Set, a whole open of a
// full store, per analytics event once the log holds its cap of lines.
void Measure() {
    constexpr int kKeys = 1000;
    auto store = Open();
    // Removes whatever the storage held under this store, so that the count of keys after
    // reopening is exact.
    store->DeleteAll();
    double start = emscripten_get_now();
    for (int i = 0; i < kKeys; ++i) store->SetInt("key." + std::to_string(i), i);
    const double setMs = Milliseconds(start) / kKeys;
    start = emscripten_get_now();
    // The new store is opened before the assignment destroys the old one, and both fall within the
    // measured time.
    store = Open();
    const double openMs = Milliseconds(start);
    Check(store->Entries().size() == kKeys, "all keys back");
    store->DeleteAll();

    platform::StorageAnalytics analytics(platform::OpenBrowserStorage(), platform::kBrowserAnalyticsKey);
    // Brings the log to its cap first, so the events timed below all meet a full log.
    for (size_t i = 0; i < platform::kBrowserAnalyticsMaxLines; ++i) {
        analytics.ProgressionEvent(platform::ProgressionStatus::Start, "1");
    }
    constexpr int kEvents = 100;
    start = emscripten_get_now();
    for (int i = 0; i < kEvents; ++i) {
        analytics.ProgressionEvent(platform::ProgressionStatus::Complete, std::to_string(i));
    }
    const double eventMs = Milliseconds(start) / kEvents;
    const size_t logBytes = StoredAnalytics().value_or("").size();
    std::cout << "measure: Set " << setMs << " ms each; Open with " << kKeys << " keys " << openMs
              << " ms; analytics event with a full log (" << logBytes << " bytes) " << eventMs << " ms\n";
    Check(errors.empty(), "no errors" + AllErrors());
}

}  // namespace

int main(int argc, char** argv) {
    // Set before any step runs, since opening a store can already log errors. The message is a
    // view, so the list keeps its own copy.
    platform::Log::SetSink([](platform::LogLevel level, std::string_view message) {
        if (level >= platform::LogLevel::Error) errors.emplace_back(message);
    });
    const std::string step = argc > 1 ? argv[1] : "";
    if (step == "write") Write();
    else if (step == "read") Read();
    else if (step == "damaged") Damaged();
    else if (step == "full") Full();
    else if (step == "blocked") Blocked();
    else if (step == "vibrate") Vibrate();
    else if (step == "silent") Silent();
    else if (step == "hidden") Hidden();
    else if (step == "measure") Measure();
    else {
        std::cout << "unknown step " << Quote(step) << "\n";
        // A status apart from 1, so a mistyped or absent step is not taken for a failed check.
        return 2;
    }
    std::cout << step << ": " << (failures == 0 ? "ok" : "FAILED") << "\n";
    return failures == 0 ? 0 : 1;
}

#endif  // __EMSCRIPTEN__
