// The adapter and capability report that QelGraphics writes to the log at start:
// the adapter's identification, its modes, and every field of the device caps.
#include <cstddef>
#include <cstring>
#include <span>
#include <string>

#include "engine/core/ErrorManager.h"
#include "engine/media/QelGraphics.h"

namespace {

struct CapsFlag {
    DWORD value;
    const char* name;
};

#define QEL_FLAG(f)                                                                                          \
    { DWORD(f), #f }
constexpr CapsFlag kCapsFlags[] = {QEL_FLAG(D3DCAPS_READ_SCANLINE)};
constexpr CapsFlag kCaps2Flags[] = {QEL_FLAG(D3DCAPS2_CANCALIBRATEGAMMA),
                                    QEL_FLAG(D3DCAPS2_CANRENDERWINDOWED), QEL_FLAG(D3DCAPS2_FULLSCREENGAMMA),
                                    QEL_FLAG(D3DCAPS2_NO2DDURING3DSCENE)};
constexpr CapsFlag kPresentFlags[] = {QEL_FLAG(D3DPRESENT_INTERVAL_IMMEDIATE),
                                      QEL_FLAG(D3DPRESENT_INTERVAL_ONE), QEL_FLAG(D3DPRESENT_INTERVAL_TWO),
                                      QEL_FLAG(D3DPRESENT_INTERVAL_THREE),
                                      QEL_FLAG(D3DPRESENT_INTERVAL_FOUR)};
constexpr CapsFlag kCursorFlags[] = {QEL_FLAG(D3DCURSORCAPS_COLOR), QEL_FLAG(D3DCURSORCAPS_LOWRES)};
constexpr CapsFlag kDevFlags[] = {QEL_FLAG(D3DDEVCAPS_CANBLTSYSTONONLOCAL),
                                  QEL_FLAG(D3DDEVCAPS_CANRENDERAFTERFLIP),
                                  QEL_FLAG(D3DDEVCAPS_DRAWPRIMTLVERTEX),
                                  QEL_FLAG(D3DDEVCAPS_EXECUTESYSTEMMEMORY),
                                  QEL_FLAG(D3DDEVCAPS_EXECUTEVIDEOMEMORY),
                                  QEL_FLAG(D3DDEVCAPS_HWRASTERIZATION),
                                  QEL_FLAG(D3DDEVCAPS_HWTRANSFORMANDLIGHT),
                                  QEL_FLAG(D3DDEVCAPS_NPATCHES),
                                  QEL_FLAG(D3DDEVCAPS_PUREDEVICE),
                                  QEL_FLAG(D3DDEVCAPS_QUINTICRTPATCHES),
                                  QEL_FLAG(D3DDEVCAPS_RTPATCHES),
                                  QEL_FLAG(D3DDEVCAPS_RTPATCHHANDLEZERO),
                                  QEL_FLAG(D3DDEVCAPS_SEPARATETEXTUREMEMORIES),
                                  QEL_FLAG(D3DDEVCAPS_TEXTURENONLOCALVIDMEM),
                                  QEL_FLAG(D3DDEVCAPS_TEXTURESYSTEMMEMORY),
                                  QEL_FLAG(D3DDEVCAPS_TEXTUREVIDEOMEMORY),
                                  QEL_FLAG(D3DDEVCAPS_TLVERTEXSYSTEMMEMORY),
                                  QEL_FLAG(D3DDEVCAPS_TLVERTEXVIDEOMEMORY)};
constexpr CapsFlag kMiscFlags[] = {
    QEL_FLAG(D3DPMISCCAPS_BLENDOP),     QEL_FLAG(D3DPMISCCAPS_CLIPPLANESCALEDPOINTS),
    QEL_FLAG(D3DPMISCCAPS_CLIPTLVERTS), QEL_FLAG(D3DPMISCCAPS_COLORWRITEENABLE),
    QEL_FLAG(D3DPMISCCAPS_CULLCCW),     QEL_FLAG(D3DPMISCCAPS_CULLCW),
    QEL_FLAG(D3DPMISCCAPS_CULLNONE),    QEL_FLAG(D3DPMISCCAPS_LINEPATTERNREP),
    QEL_FLAG(D3DPMISCCAPS_MASKZ),       QEL_FLAG(D3DPMISCCAPS_TSSARGTEMP)};
constexpr CapsFlag kRasterFlags[] = {QEL_FLAG(D3DPRASTERCAPS_ANISOTROPY),
                                     QEL_FLAG(D3DPRASTERCAPS_ANTIALIASEDGES),
                                     QEL_FLAG(D3DPRASTERCAPS_COLORPERSPECTIVE),
                                     QEL_FLAG(D3DPRASTERCAPS_DITHER),
                                     QEL_FLAG(D3DPRASTERCAPS_FOGRANGE),
                                     QEL_FLAG(D3DPRASTERCAPS_FOGTABLE),
                                     QEL_FLAG(D3DPRASTERCAPS_FOGVERTEX),
                                     QEL_FLAG(D3DPRASTERCAPS_MIPMAPLODBIAS),
                                     QEL_FLAG(D3DPRASTERCAPS_PAT),
                                     QEL_FLAG(D3DPRASTERCAPS_STRETCHBLTMULTISAMPLE),
                                     QEL_FLAG(D3DPRASTERCAPS_WBUFFER),
                                     QEL_FLAG(D3DPRASTERCAPS_WFOG),
                                     QEL_FLAG(D3DPRASTERCAPS_ZBIAS),
                                     QEL_FLAG(D3DPRASTERCAPS_ZBUFFERLESSHSR),
                                     QEL_FLAG(D3DPRASTERCAPS_ZFOG),
                                     QEL_FLAG(D3DPRASTERCAPS_ZTEST)};
constexpr CapsFlag kCompareFlags[] = {QEL_FLAG(D3DPCMPCAPS_ALWAYS),  QEL_FLAG(D3DPCMPCAPS_EQUAL),
                                      QEL_FLAG(D3DPCMPCAPS_GREATER), QEL_FLAG(D3DPCMPCAPS_GREATEREQUAL),
                                      QEL_FLAG(D3DPCMPCAPS_LESS),    QEL_FLAG(D3DPCMPCAPS_LESSEQUAL),
                                      QEL_FLAG(D3DPCMPCAPS_NEVER),   QEL_FLAG(D3DPCMPCAPS_NOTEQUAL)};
constexpr CapsFlag kBlendFlags[] = {QEL_FLAG(D3DPBLENDCAPS_BOTHINVSRCALPHA),
                                    QEL_FLAG(D3DPBLENDCAPS_BOTHSRCALPHA),
                                    QEL_FLAG(D3DPBLENDCAPS_DESTALPHA),
                                    QEL_FLAG(D3DPBLENDCAPS_DESTCOLOR),
                                    QEL_FLAG(D3DPBLENDCAPS_INVDESTALPHA),
                                    QEL_FLAG(D3DPBLENDCAPS_INVDESTCOLOR),
                                    QEL_FLAG(D3DPBLENDCAPS_INVSRCALPHA),
                                    QEL_FLAG(D3DPBLENDCAPS_INVSRCCOLOR),
                                    QEL_FLAG(D3DPBLENDCAPS_ONE),
                                    QEL_FLAG(D3DPBLENDCAPS_SRCALPHA),
                                    QEL_FLAG(D3DPBLENDCAPS_SRCALPHASAT),
                                    QEL_FLAG(D3DPBLENDCAPS_SRCCOLOR),
                                    QEL_FLAG(D3DPBLENDCAPS_ZERO)};
constexpr CapsFlag kShadeFlags[] = {
    QEL_FLAG(D3DPSHADECAPS_ALPHAGOURAUDBLEND), QEL_FLAG(D3DPSHADECAPS_COLORGOURAUDRGB),
    QEL_FLAG(D3DPSHADECAPS_FOGGOURAUD), QEL_FLAG(D3DPSHADECAPS_SPECULARGOURAUDRGB)};
constexpr CapsFlag kTextureFlags[] = {QEL_FLAG(D3DPTEXTURECAPS_ALPHA),
                                      QEL_FLAG(D3DPTEXTURECAPS_ALPHAPALETTE),
                                      QEL_FLAG(D3DPTEXTURECAPS_CUBEMAP),
                                      QEL_FLAG(D3DPTEXTURECAPS_CUBEMAP_POW2),
                                      QEL_FLAG(D3DPTEXTURECAPS_MIPCUBEMAP),
                                      QEL_FLAG(D3DPTEXTURECAPS_MIPMAP),
                                      QEL_FLAG(D3DPTEXTURECAPS_MIPVOLUMEMAP),
                                      QEL_FLAG(D3DPTEXTURECAPS_NONPOW2CONDITIONAL),
                                      QEL_FLAG(D3DPTEXTURECAPS_PERSPECTIVE),
                                      QEL_FLAG(D3DPTEXTURECAPS_POW2),
                                      QEL_FLAG(D3DPTEXTURECAPS_PROJECTED),
                                      QEL_FLAG(D3DPTEXTURECAPS_SQUAREONLY),
                                      QEL_FLAG(D3DPTEXTURECAPS_TEXREPEATNOTSCALEDBYSIZE),
                                      QEL_FLAG(D3DPTEXTURECAPS_VOLUMEMAP),
                                      QEL_FLAG(D3DPTEXTURECAPS_VOLUMEMAP_POW2)};
constexpr CapsFlag kFilterFlags[] = {
    QEL_FLAG(D3DPTFILTERCAPS_MAGFAFLATCUBIC),    QEL_FLAG(D3DPTFILTERCAPS_MAGFANISOTROPIC),
    QEL_FLAG(D3DPTFILTERCAPS_MAGFGAUSSIANCUBIC), QEL_FLAG(D3DPTFILTERCAPS_MAGFLINEAR),
    QEL_FLAG(D3DPTFILTERCAPS_MAGFPOINT),         QEL_FLAG(D3DPTFILTERCAPS_MINFANISOTROPIC),
    QEL_FLAG(D3DPTFILTERCAPS_MINFLINEAR),        QEL_FLAG(D3DPTFILTERCAPS_MINFPOINT),
    QEL_FLAG(D3DPTFILTERCAPS_MIPFLINEAR),        QEL_FLAG(D3DPTFILTERCAPS_MIPFPOINT)};
constexpr CapsFlag kAddressFlags[] = {
    QEL_FLAG(D3DPTADDRESSCAPS_BORDER),        QEL_FLAG(D3DPTADDRESSCAPS_CLAMP),
    QEL_FLAG(D3DPTADDRESSCAPS_INDEPENDENTUV), QEL_FLAG(D3DPTADDRESSCAPS_MIRROR),
    QEL_FLAG(D3DPTADDRESSCAPS_MIRRORONCE),    QEL_FLAG(D3DPTADDRESSCAPS_WRAP)};
constexpr CapsFlag kLineFlags[] = {QEL_FLAG(D3DLINECAPS_ALPHACMP), QEL_FLAG(D3DLINECAPS_BLEND),
                                   QEL_FLAG(D3DLINECAPS_FOG), QEL_FLAG(D3DLINECAPS_TEXTURE),
                                   QEL_FLAG(D3DLINECAPS_ZTEST)};
constexpr CapsFlag kStencilFlags[] = {QEL_FLAG(D3DSTENCILCAPS_DECR),    QEL_FLAG(D3DSTENCILCAPS_DECRSAT),
                                      QEL_FLAG(D3DSTENCILCAPS_INCR),    QEL_FLAG(D3DSTENCILCAPS_INCRSAT),
                                      QEL_FLAG(D3DSTENCILCAPS_INVERT),  QEL_FLAG(D3DSTENCILCAPS_KEEP),
                                      QEL_FLAG(D3DSTENCILCAPS_REPLACE), QEL_FLAG(D3DSTENCILCAPS_ZERO)};
constexpr CapsFlag kFvfFlags[] = {QEL_FLAG(D3DFVFCAPS_DONOTSTRIPELEMENTS), QEL_FLAG(D3DFVFCAPS_PSIZE)};
constexpr CapsFlag kTextureOpFlags[] = {QEL_FLAG(D3DTEXOPCAPS_ADD),
                                        QEL_FLAG(D3DTEXOPCAPS_ADDSIGNED),
                                        QEL_FLAG(D3DTEXOPCAPS_ADDSIGNED2X),
                                        QEL_FLAG(D3DTEXOPCAPS_ADDSMOOTH),
                                        QEL_FLAG(D3DTEXOPCAPS_BLENDCURRENTALPHA),
                                        QEL_FLAG(D3DTEXOPCAPS_BLENDDIFFUSEALPHA),
                                        QEL_FLAG(D3DTEXOPCAPS_BLENDFACTORALPHA),
                                        QEL_FLAG(D3DTEXOPCAPS_BLENDTEXTUREALPHA),
                                        QEL_FLAG(D3DTEXOPCAPS_BLENDTEXTUREALPHAPM),
                                        QEL_FLAG(D3DTEXOPCAPS_BUMPENVMAP),
                                        QEL_FLAG(D3DTEXOPCAPS_BUMPENVMAPLUMINANCE),
                                        QEL_FLAG(D3DTEXOPCAPS_DISABLE),
                                        QEL_FLAG(D3DTEXOPCAPS_DOTPRODUCT3),
                                        QEL_FLAG(D3DTEXOPCAPS_LERP),
                                        QEL_FLAG(D3DTEXOPCAPS_MODULATE),
                                        QEL_FLAG(D3DTEXOPCAPS_MODULATE2X),
                                        QEL_FLAG(D3DTEXOPCAPS_MODULATE4X),
                                        QEL_FLAG(D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR),
                                        QEL_FLAG(D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA),
                                        QEL_FLAG(D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR),
                                        QEL_FLAG(D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA),
                                        QEL_FLAG(D3DTEXOPCAPS_MULTIPLYADD),
                                        QEL_FLAG(D3DTEXOPCAPS_PREMODULATE),
                                        QEL_FLAG(D3DTEXOPCAPS_SELECTARG1),
                                        QEL_FLAG(D3DTEXOPCAPS_SELECTARG2),
                                        QEL_FLAG(D3DTEXOPCAPS_SUBTRACT)};
constexpr CapsFlag kVertexProcessingFlags[] = {QEL_FLAG(D3DVTXPCAPS_DIRECTIONALLIGHTS),
                                               QEL_FLAG(D3DVTXPCAPS_LOCALVIEWER),
                                               QEL_FLAG(D3DVTXPCAPS_MATERIALSOURCE7),
                                               QEL_FLAG(D3DVTXPCAPS_POSITIONALLIGHTS),
                                               QEL_FLAG(D3DVTXPCAPS_TEXGEN),
                                               QEL_FLAG(D3DVTXPCAPS_TWEENING),
                                               QEL_FLAG(D3DVTXPCAPS_NO_VSDT_UBYTE4)};
constexpr CapsFlag kDeviceTypes[] = {QEL_FLAG(D3DDEVTYPE_HAL), QEL_FLAG(D3DDEVTYPE_REF),
                                     QEL_FLAG(D3DDEVTYPE_SW)};
#undef QEL_FLAG

// How a capability field is written: a flag set (its set flags, then the clear
// ones), the device type, an integer, a float or a shader version.
enum class CapsKind { Flags, VertexFormat, DeviceType, Integer, Float, Version };

struct CapsField {
    const char* name;
    CapsKind kind;
    size_t offset;
    std::span<const CapsFlag> flags;
};

#define QEL_CAPS(field, kind, ...)                                                                           \
    CapsField {                                                                                              \
#field, CapsKind::kind, offsetof(D3DCAPS8, field), __VA_ARGS__                                       \
    }
// Every field of D3DCAPS8 in the structure's order but Caps3.
const CapsField kCapsFields[] = {
    QEL_CAPS(DeviceType, DeviceType, kDeviceTypes),
    QEL_CAPS(AdapterOrdinal, Integer, {}),
    QEL_CAPS(Caps, Flags, kCapsFlags),
    QEL_CAPS(Caps2, Flags, kCaps2Flags),
    QEL_CAPS(PresentationIntervals, Flags, kPresentFlags),
    QEL_CAPS(CursorCaps, Flags, kCursorFlags),
    QEL_CAPS(DevCaps, Flags, kDevFlags),
    QEL_CAPS(PrimitiveMiscCaps, Flags, kMiscFlags),
    QEL_CAPS(RasterCaps, Flags, kRasterFlags),
    QEL_CAPS(ZCmpCaps, Flags, kCompareFlags),
    QEL_CAPS(SrcBlendCaps, Flags, kBlendFlags),
    QEL_CAPS(DestBlendCaps, Flags, kBlendFlags),
    QEL_CAPS(AlphaCmpCaps, Flags, kCompareFlags),
    QEL_CAPS(ShadeCaps, Flags, kShadeFlags),
    QEL_CAPS(TextureCaps, Flags, kTextureFlags),
    QEL_CAPS(TextureFilterCaps, Flags, kFilterFlags),
    QEL_CAPS(CubeTextureFilterCaps, Flags, kFilterFlags),
    QEL_CAPS(VolumeTextureFilterCaps, Flags, kFilterFlags),
    QEL_CAPS(TextureAddressCaps, Flags, kAddressFlags),
    QEL_CAPS(VolumeTextureAddressCaps, Flags, kAddressFlags),
    QEL_CAPS(LineCaps, Flags, kLineFlags),
    QEL_CAPS(MaxTextureWidth, Integer, {}),
    QEL_CAPS(MaxTextureHeight, Integer, {}),
    QEL_CAPS(MaxVolumeExtent, Integer, {}),
    QEL_CAPS(MaxTextureRepeat, Integer, {}),
    QEL_CAPS(MaxTextureAspectRatio, Integer, {}),
    QEL_CAPS(MaxAnisotropy, Integer, {}),
    QEL_CAPS(MaxVertexW, Float, {}),
    QEL_CAPS(GuardBandLeft, Float, {}),
    QEL_CAPS(GuardBandTop, Float, {}),
    QEL_CAPS(GuardBandRight, Float, {}),
    QEL_CAPS(GuardBandBottom, Float, {}),
    QEL_CAPS(ExtentsAdjust, Float, {}),
    QEL_CAPS(StencilCaps, Flags, kStencilFlags),
    QEL_CAPS(FVFCaps, VertexFormat, kFvfFlags),
    QEL_CAPS(TextureOpCaps, Flags, kTextureOpFlags),
    QEL_CAPS(MaxTextureBlendStages, Integer, {}),
    QEL_CAPS(MaxSimultaneousTextures, Integer, {}),
    QEL_CAPS(VertexProcessingCaps, Flags, kVertexProcessingFlags),
    QEL_CAPS(MaxActiveLights, Integer, {}),
    QEL_CAPS(MaxUserClipPlanes, Integer, {}),
    QEL_CAPS(MaxVertexBlendMatrices, Integer, {}),
    QEL_CAPS(MaxVertexBlendMatrixIndex, Integer, {}),
    QEL_CAPS(MaxPointSize, Float, {}),
    QEL_CAPS(MaxPrimitiveCount, Integer, {}),
    QEL_CAPS(MaxVertexIndex, Integer, {}),
    QEL_CAPS(MaxStreams, Integer, {}),
    QEL_CAPS(MaxStreamStride, Integer, {}),
    QEL_CAPS(VertexShaderVersion, Version, {}),
    QEL_CAPS(MaxVertexShaderConst, Integer, {}),
    QEL_CAPS(PixelShaderVersion, Version, {}),
    QEL_CAPS(MaxPixelShaderValue, Float, {}),
};
#undef QEL_CAPS

DWORD capsWord(const D3DCAPS8& caps, size_t offset) {
    DWORD value;
    std::memcpy(&value, reinterpret_cast<const char*>(&caps) + offset, sizeof(value));
    return value;
}

float capsFloat(const D3DCAPS8& caps, size_t offset) {
    float value;
    std::memcpy(&value, reinterpret_cast<const char*>(&caps) + offset, sizeof(value));
    return value;
}

// " NAME" for each flag whose presence in `value` is `set`.
std::string flagNames(DWORD value, std::span<const CapsFlag> flags, bool set) {
    std::string names;
    for (const CapsFlag& flag : flags)
        if (((value & flag.value) == flag.value) == set)
            names += std::string(" ") + flag.name;
    return names;
}

} // namespace

void QelGraphics::dumpAdapterInfo() {
    D3DADAPTER_IDENTIFIER8 id{};
    if (FAILED(dxD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &id)))
        return;
    id.Driver[sizeof(id.Driver) - 1] = '\0';
    id.Description[sizeof(id.Description) - 1] = '\0';
    const unsigned high = static_cast<unsigned>(static_cast<uint64_t>(id.DriverVersion.QuadPart) >> 32);
    const unsigned low = static_cast<unsigned>(static_cast<uint64_t>(id.DriverVersion.QuadPart));
    const unsigned product = high >> 16, version = high & 0xFFFF;
    const unsigned subVersion = low >> 16, build = low & 0xFFFF;
    QEL_LOG("Adapter information:");
    QEL_LOG("%s: %s", "Driver", id.Driver);
    QEL_LOG("%s: %s", "Description", id.Description);
    QEL_LOG("%s: Product(0x%04x), Version(0x%04x), SubVersion(0x%04x), Build(0x%04x)", "DriverVersion (hex)",
            product, version, subVersion, build);
    QEL_LOG("%s: Product(%d), Version(%d), SubVersion(%d), Build(%d)", "DriverVersion (decimal)",
            int(product), int(version), int(subVersion), int(build));
    QEL_LOG("%s: 0x%lx", "VendorId", static_cast<unsigned long>(id.VendorId));
    QEL_LOG("%s: 0x%lx", "DeviceId", static_cast<unsigned long>(id.DeviceId));
    QEL_LOG("%s: 0x%lx", "SubSysId", static_cast<unsigned long>(id.SubSysId));
    QEL_LOG("%s: 0x%lx", "Revision", static_cast<unsigned long>(id.Revision));
    const GUID& g = id.DeviceIdentifier;
    QEL_LOG("%s: %08lx-%04x-%04x-%02x%02x%02x%02x%02x%02x%02x%02x", "DeviceIdentifier",
            static_cast<unsigned long>(g.Data1), unsigned(g.Data2), unsigned(g.Data3), unsigned(g.Data4[0]),
            unsigned(g.Data4[1]), unsigned(g.Data4[2]), unsigned(g.Data4[3]), unsigned(g.Data4[4]),
            unsigned(g.Data4[5]), unsigned(g.Data4[6]), unsigned(g.Data4[7]));
    QEL_LOG("WHQLLevel: 0x%lx", static_cast<unsigned long>(id.WHQLLevel));
}

void QelGraphics::dumpCaps() {
    QEL_LOG("Supported adapter modes:");
    const UINT count = dxD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(dxD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)))
            continue;
        QEL_LOG(" %dx%d %s @ %d Hz.", int(mode.Width), int(mode.Height),
                D3DFORMAT2string(mode.Format).c_str(), int(mode.RefreshRate));
    }

    for (const CapsField& field : kCapsFields) {
        const DWORD value = capsWord(caps, field.offset);
        switch (field.kind) {
        case CapsKind::DeviceType: {
            std::string name;
            for (const CapsFlag& type : field.flags)
                if (value == type.value)
                    name = std::string(" ") + type.name;
            QEL_LOG("\t%s:%s", field.name, name.c_str());
            break;
        }
        case CapsKind::Flags:
        case CapsKind::VertexFormat: {
            QEL_LOG("\t%s:%s", field.name, flagNames(value, field.flags, true).c_str());
            const std::string clear = flagNames(value, field.flags, false);
            if (!clear.empty())
                QEL_LOG("\t%s %s", "(unsupported)", clear.c_str());
            if (field.kind == CapsKind::VertexFormat)
                QEL_LOG("\t%s: %u", "FVFCaps&D3DFVFCAPS_TEXCOORDCOUNTMASK",
                        unsigned(value & D3DFVFCAPS_TEXCOORDCOUNTMASK));
            break;
        }
        case CapsKind::Integer:
            QEL_LOG("\t%s: %u", field.name, unsigned(value));
            break;
        case CapsKind::Float:
            QEL_LOG("\t%s: %f", field.name, double(capsFloat(caps, field.offset)));
            break;
        case CapsKind::Version:
            QEL_LOG("\t%s: 0x%x", field.name, unsigned(value));
            break;
        }
    }
}
