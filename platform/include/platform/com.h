// The reference-counted object model shared by every interface family.
#pragma once

#include <atomic>
#include <cstdint>

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);

constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

// Interface identifiers: 16 bytes, compared by value.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// Root of every reference-counted interface. Release destroys the object
// when the last reference goes.
struct IUnknown {
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

namespace platform {

// Implements the reference count of an interface. Objects start with one
// reference, owned by whoever the factory hands them to.
template <class Interface>
class RefCounted : public Interface {
public:
    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override
    {
        const unsigned long left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    unsigned long refCount() const { return refs_; }

protected:
    RefCounted() = default;
    ~RefCounted() override = default;

private:
    std::atomic<unsigned long> refs_{1};
};

// Releases an interface pointer and nulls it; safe on null.
template <class T>
void safeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

} // namespace platform

// ---------------------------------------------------------------------------
// COM start-up and object creation (the audio engine and its effects).
// ---------------------------------------------------------------------------

using REFCLSID = const GUID&;

constexpr std::uint32_t COINIT_MULTITHREADED = 0x0;
constexpr std::uint32_t COINIT_APARTMENTTHREADED = 0x2;
constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

inline constexpr GUID IID_IUnknown = {0x00000000u, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT CoInitializeEx(void* reserved, std::uint32_t coInit);
void CoUninitialize();
// Creates an object of one of the classes the platform provides
// (CLSID_XAudio2 asked for IID_IXAudio2, CLSID_AudioReverb asked for
// IID_IUnknown); the caller owns the one reference written to *object.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, std::uint32_t context, REFIID interfaceId, void** object);
