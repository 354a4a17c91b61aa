/*
 * Enters the DLL in the registry when the fixture is built, takes it out when the fixture goes,
 * and in between creates the transform by class identifier through COM.
 */
#include "tests/transform/registered_decoder.h"

#include <doctest/doctest.h>

#include "transform/identifiers.h"

namespace vexa::test {

RegisteredDecoder::RegisteredDecoder() {
    Must(DecoderLibrary().RegisterServer());
}

RegisteredDecoder::~RegisteredDecoder() {
    CHECK(DecoderLibrary().UnregisterServer() == S_OK);
}

ComPtr<IMFTransform> RegisteredDecoder::Create() {
    ComPtr<IMFTransform> transform;
    Must(
        CoCreateInstance(CLSID_ZQVDecPRAX, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IMFTransform), transform.PutVoid()));
    return transform;
}

}  // namespace vexa::test
