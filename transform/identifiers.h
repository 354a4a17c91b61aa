// The identifiers and result codes that a client of the decoder needs. vexadec.idl repeats the identifiers.

#pragma once

#include <windows.h>

#include <oaidl.h>

namespace vexa {

inline constexpr CLSID CLSID_ZQVDecPRAX = {
    0x7C4E19A2, 0x0B6D, 0x4F83, {0x9E, 0x25, 0x4A, 0x1D, 0x6C, 0x8B, 0x3F, 0x70}};
inline constexpr GUID LIBID_ZQVDecPRAXLib = {
    0x7C4E19A3, 0x0B6D, 0x4F83, {0x9E, 0x25, 0x4A, 0x1D, 0x6C, 0x8B, 0x3F, 0x70}};

// What ProcessOutput returns for a frame that is lost. Neither code has a facility.
inline constexpr HRESULT kDecoderOutOfMemory = -3;
inline constexpr HRESULT kDecoderFailed = -4;

// The decoder's dispatch face. It has no members of its own.
struct IZQVDecPRAX : IDispatch {};

}  // namespace vexa

__CRT_UUID_DECL(vexa::IZQVDecPRAX, 0x7C4E19A4, 0x0B6D, 0x4F83, 0x9E, 0x25, 0x4A, 0x1D, 0x6C, 0x8B, 0x3F, 0x70)
