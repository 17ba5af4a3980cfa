// Assets: content files loaded by path, one loader per C++ type.
//
// A module that owns a kind of asset registers how to load it, once at start-up:
//     eng::Assets::RegisterLoader<Texture2D>([](const std::string& file, std::string& err) {
//         auto t = Texture2D::LoadPNG(file);  if (!t) err = "not a PNG";  return t; });
// Templates then name assets by content path ("art/cat.png") and get the shared object:
//     std::shared_ptr<Texture2D> tex = eng::Assets::Load<Texture2D>("art/cat.png");
// Paths are relative to the content folder (SetContentDir; the app sets it from the
// command line). Absolute paths and ".." never leave it: they are refused.
// Loaded assets are cached weakly: the same path gives the same object while anyone holds
// it, and memory goes when nobody does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace eng::Assets {

// The loader gets the full file path; on failure it returns null and may say why in err.
using AnyLoader = std::function<std::shared_ptr<void>(const std::string& file, std::string& err)>;

void SetContentDir(const std::string& dir);
const std::string& ContentDir();
// Full file path of a content path, or "" (with a reason in err) when it is not a safe one.
std::string Resolve(const std::string& contentPath, std::string* err = nullptr);

void RegisterLoader(std::type_index type, AnyLoader loader);
bool HasLoader(std::type_index type);
// Null on failure; err (when given) says why and nothing is logged, else one error line.
std::shared_ptr<void> Load(std::type_index type, const std::string& contentPath, std::string* err = nullptr);
void ClearCache();

// Reading ahead on a worker thread, for kinds of asset whose decoding is heavy (pictures).
// A background loader is asked on the main thread for a read of a file: work() then runs
// on the worker and must touch nothing shared (it decodes into its own memory); finish()
// runs on the main thread with the result and makes the asset (the hand-over: caches,
// anything that needs the main thread).
//     auto held = eng::Assets::LoadInBackground(typeid(Sprite), "art/levels/l05_back.sprite.json");
//     ...frames later:  eng::Assets::Load<Sprite>("art/levels/l05_back.sprite.json");  // the one read ahead
// `held` keeps the asset once it has arrived (at the start of a frame, DeliverBackgroundReads);
// a Load before then takes the read over: it waits for the worker, or reads it itself when
// the worker has not begun. Dropping `held` early is safe at any moment (the worker keeps
// what it is busy with, and it is thrown away). A read that fails says nothing: the Load
// that needs the asset reads it again and reports why.
struct BackgroundRead {
    std::function<void()> work;
    std::function<std::shared_ptr<void>(std::string& err)> finish;
};
using BackgroundPlanner = std::function<BackgroundRead(const std::string& file, std::string& err)>;
void RegisterBackgroundLoader(std::type_index type, BackgroundPlanner planner);
// The worker runs at idle priority (on one core it only takes what the main loop leaves
// between paced frames) unless told otherwise before the first read: a loop that never
// waits (headless) would leave it nothing. At normal priority it starts after the first
// frame (the second DeliverBackgroundReads).
void SetIdleReads(bool idle);
bool HasBackgroundLoader(std::type_index type);
// Null when the path is not a content path or the kind has no loader; the asset itself
// (loaded now) when it has no background loader or is loaded already.
// `soon` false: after every read asked for soon (art that may wait, such as hidden images').
std::shared_ptr<void> LoadInBackground(std::type_index type, const std::string& contentPath, bool soon = true);
// Finishes the reads the worker is done with; returns how many. The engine calls it at the
// start of every frame once a read was asked for.
int DeliverBackgroundReads();
// Sets an asset being read ahead (`holder`, from LoadInBackground) into place with
// `assign` once it has arrived, or, when `want` says it is needed now (checked after each
// frame's updates, before it is drawn), at once, waiting for the read or doing it.
enum class Want { Never, Later, Now };  // Never: the owner is gone, forget it
// Returns a number for SettleNow, which sets it in place at once (waiting for the read or
// doing it), unless that happened already.
uint64_t AssignWhenRead(std::type_index type, const std::string& contentPath, std::shared_ptr<void> holder,
                        std::function<void(std::shared_ptr<void>)> assign, std::function<Want()> want);
void SettleNow(uint64_t id);
// The live cached asset, or null: nothing is read.
std::shared_ptr<void> Cached(std::type_index type, const std::string& contentPath);
// Puts an asset made elsewhere into the cache under its path, unless a live one is there
// (which is returned instead).
std::shared_ptr<void> Adopt(std::type_index type, const std::string& contentPath, std::shared_ptr<void> asset);
// Counts the loader runs (and art handed over by a background read) so far: a frame in
// which it moved read or decoded content.
uint64_t WorkCount();

template <class T>
void RegisterLoader(std::function<std::shared_ptr<T>(const std::string& file, std::string& err)> fn) {
    RegisterLoader(std::type_index(typeid(T)),
                   [fn = std::move(fn)](const std::string& file, std::string& err) -> std::shared_ptr<void> {
                       return fn(file, err);
                   });
}

template <class T>
std::shared_ptr<T> Load(const std::string& contentPath, std::string* err = nullptr) {
    return std::static_pointer_cast<T>(Load(std::type_index(typeid(T)), contentPath, err));
}

}  // namespace eng::Assets
