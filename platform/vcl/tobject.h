#pragma once

// The root of the class library's object model: every object is known to the registry of
// live objects, so a pointer kept elsewhere can be checked before it is used; components
// have an owner that frees them and a name that is unique among the owner's components.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/vcl/layout_value.h"
#include "platform/vcl/vcl_types.h"

// The class library's exception: the text a handler's failure shows.
class Exception : public std::exception {
public:
    explicit Exception(String message);
    const char* what() const noexcept override { return utf8_.c_str(); }
    String Message;

private:
    std::string utf8_;
};

class TObject {
public:
    TObject();
    virtual ~TObject();
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    // The class library's own class name; every class answers with its own, never its base's.
    virtual String ClassName() const { return u"TObject"; }
    // Runs what needs the whole object (a form's OnDestroy) and then deletes it. A form
    // whose nested loop is running is deleted once that loop has ended.
    virtual void Free();
    // Unique for the life of the process, so a reused address is not taken for the old object.
    std::uint64_t Serial() const { return serial_; }

protected:
    // The last step that still sees the most derived object; Free calls it before delete.
    virtual void BeforeDestruction() {}
    friend void destroy_object(TObject* object);

private:
    std::uint64_t serial_;
};

// BeforeDestruction and delete at once, never deferred (an owner that is going away).
void destroy_object(TObject* object);
// Whether the pointer is a live object (never dereferences it).
bool object_alive(const void* object);
// Whether the pointer is still the object that had this serial.
bool object_alive(const void* object, std::uint64_t serial);

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    String ClassName() const override { return u"TComponent"; }

    const String& Name() const { return name_; }
    // A name already used by another component of the same owner is refused with an Exception.
    void SetName(const String& name);
    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    TComponent* FindComponent(const String& name) const;

    // ---- layout reading: a property or event the class knows; false when it knows none
    virtual bool SetLayoutProperty(const String& name, const TLayoutValue& value);
    virtual bool SetLayoutEvent(const String& name, const THandler& handler);
    // A child object of the layout that is not a control (a menu's items); false when refused.
    virtual bool AddLayoutChild(TComponent* child);
    // Runs once the layout's properties of this object are all set.
    virtual void Loaded() {}

private:
    void insert_component(TComponent* component);
    void remove_component(TComponent* component);

    TComponent* owner_ = nullptr;
    String name_;
    std::vector<TComponent*> components_;
};

// The owner's component of that name as the type asked for: null when it has none of the
// name or that one is of another type.
template <class T> T* find_component(const TComponent* owner, const String& name) {
    return dynamic_cast<T*>(owner->FindComponent(name));
}
