// The symbol engine's configuration of the font-engine frame.

#include "engine.h"

const FontEngine kFontEngine = {
    "ZFESYM Error",    kInterfaceModule,   BuildFaceList,     FillTypeface,       FontMetricsOf,      CharMetricsOf,
    OpenSymbolContext, CloseSymbolContext, SymbolGlyphBitmap, SymbolGlyphOutline, FindSymbolTypeface, FreeFaces,
};

const FrameLibrary kFrameLibrary = {
    ZR_COMP_SYMBOL,      ZR_CLASS_FONTENGINE, 0,       "1.07", &kEngineTable, EngineAttach, nullptr, nullptr,
    EngineCloseInstance, EngineLastInstance,  nullptr,
};
