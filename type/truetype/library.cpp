// The TrueType engine's configuration of the font-engine frame.

#include "engine.h"

const FontEngine kFontEngine = {
    "ZFETTP Error",      kInterfaceModule,     BuildFaceList,        FillTypeface,
    FontMetricsOf,       CharMetricsOf,        OpenTrueTypeContext,  CloseTrueTypeContext,
    TrueTypeGlyphBitmap, TrueTypeGlyphOutline, FindTrueTypeTypeface, FreeFaces,
};

const FrameLibrary kFrameLibrary = {
    ZR_COMP_TRUETYPE,    ZR_CLASS_FONTENGINE, 0,       "1.06", &kEngineTable, EngineAttach, nullptr, nullptr,
    EngineCloseInstance, EngineLastInstance,  nullptr,
};
