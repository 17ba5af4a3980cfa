// Object: the base of everything that lives in a scene (game objects and components),
// and Ref<T>, the weak handle to one.
//
// An object dies when the engine really destroys it (at the end of the frame in which
// Destroy was called). From then on every Ref to it answers false / nullptr:
//     eng::Ref<Enemy> target = enemy;   ...   if (target) target->Hit();
// Never keep a raw pointer across frames to something that can be destroyed.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    // Token that expires when this object dies; Ref<T> watches it.
    std::weak_ptr<void> AliveToken() const { return alive_; }
    // False once Destroy has been called on it (it may still exist until the frame ends).
    bool IsDestroyScheduled() const { return destroyScheduled_; }

protected:
    friend class Engine;
    friend class GameObject;
    void Kill() { alive_.reset(); }
    // Killed but not yet freed: the engine frees dead objects in one pass per frame.
    bool Killed() const { return !alive_; }
    bool destroyScheduled_ = false;

private:
    int instanceId_;
    std::shared_ptr<char> alive_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = static_cast<const Object*>(p)->AliveToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return ptr_ && !token_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True when the handle was set and its target has died since.
    bool IsDead() const { return ptr_ && token_.expired(); }
    void reset() { *this = Ref(); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

}  // namespace eng
