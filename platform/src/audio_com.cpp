// COM start-up and the classes it can create: the audio engine and the
// reverb effect.
#include "audio_internal.h"

#include "platform/fault.h"

// Start-up and shutdown do nothing here, so creation does not depend on them. Creation clears the
// caller's pointer, then picks an engine or a reverb effect by class identifier.
HRESULT CoInitializeEx(void*, std::uint32_t)
{
    return S_OK;
}

void CoUninitialize()
{
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, std::uint32_t, REFIID interfaceId, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (platform::fault::shouldFail("CoCreateInstance"))
        return REGDB_E_CLASSNOTREG;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (classId == CLSID_XAudio2) {
        if (!(interfaceId == IID_IXAudio2) && !(interfaceId == IID_IUnknown))
            return E_NOINTERFACE;
        // Converted to the interface type before it becomes a void pointer, because the caller
        // reads the address back as that interface.
        IXAudio2* engine = new platform::audio_detail::Engine();
        *object = engine;
        return S_OK;
    }
    if (classId == CLSID_AudioReverb) {
        if (!(interfaceId == IID_IUnknown))
            return E_NOINTERFACE;
        IUnknown* effect = new platform::audio_detail::ReverbEffect();
        *object = effect;
        return S_OK;
    }
    return REGDB_E_CLASSNOTREG;
}
