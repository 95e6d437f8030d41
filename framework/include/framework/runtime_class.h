#pragma once
// Dynamic creation: a document template makes its document, frame and view
// from their run-time classes, as the class library the programs were
// designed against does.

struct CRuntimeClass {
    const char* m_lpszClassName;
    void* (*m_pfnCreateObject)();
    template <typename T>
    T* CreateAs() const {
        return static_cast<T*>(m_pfnCreateObject());
    }
};

#define DECLARE_DYNCREATE(class_name) \
public:                               \
    static const CRuntimeClass class##class_name;

#define IMPLEMENT_DYNCREATE(class_name)                               \
    const CRuntimeClass class_name::class##class_name = {#class_name, \
                                                         []() -> void* { return new class_name; }};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
