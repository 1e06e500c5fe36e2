// IMA_TABLE. The slots that draw shapes, lines, markers, text and bitmaps,
// the attribute slots and the export dialogs are not built yet: each
// answers its failure value with the signature its callers use.

#include "imaging.h"

namespace {

#define IMA_NOT_YET(name, result, ...) \
  result WINAPI name(__VA_ARGS__) { return result{}; }

using Z = IMA_ZDC;
IMA_NOT_YET(ImaPolyline, int, Z, const float *, int)
IMA_NOT_YET(ImaPolyline3D, int, Z, const float *, int)
IMA_NOT_YET(ImaPolygon, int, Z, const float *, int)
IMA_NOT_YET(ImaPolygon3D, int, Z, const float *, int)
IMA_NOT_YET(ImaPolyPolygon, int, Z, const float *, const INT *, int)
IMA_NOT_YET(ImaRectangle, int, Z, const float *)
IMA_NOT_YET(ImaEllipse, int, Z, const float *)
IMA_NOT_YET(ImaRoundRect, int, Z, const float *, const float *)
IMA_NOT_YET(ImaBezierDev, int, Z, const POINT *, int)
IMA_NOT_YET(ImaBezier, int, Z, const float *, int)
IMA_NOT_YET(ImaFillBezierDev, int, Z, const POINT *, int)
IMA_NOT_YET(ImaFillBezier, int, Z, const float *, int)
IMA_NOT_YET(ImaMarkers, int, Z, const float *, int)
IMA_NOT_YET(ImaSetColor, int, Z, COLORREF)  // 47, 49, 57, 59, 75
IMA_NOT_YET(ImaGetColor, COLORREF, Z)       // 48, 50, 58, 60, 76
IMA_NOT_YET(ImaSetInt, int, Z, int)         // the other setters of a word
IMA_NOT_YET(ImaGetInt, int, Z)              // and their getters
IMA_NOT_YET(ImaSetFillPattern, int, Z, const void *, DWORD)
IMA_NOT_YET(ImaGetFillPattern, DWORD, Z, void *)
IMA_NOT_YET(ImaSetPatternOrigin, int, Z, const POINT *)
IMA_NOT_YET(ImaGetPatternOrigin, int, Z, POINT *)
IMA_NOT_YET(ImaSetFloat, int, Z, float)  // 71, 83, 118, 125
IMA_NOT_YET(ImaGetFloat, float, Z)       // 72, 84, 119, 126
IMA_NOT_YET(ImaGetFaceCount, int)
IMA_NOT_YET(ImaGetFace, int, int, TypefaceRecord *)
IMA_NOT_YET(ImaSetFaceName, int, Z, const char *)
IMA_NOT_YET(ImaGetFaceName, int, Z, char *)
IMA_NOT_YET(ImaGetFontMetrics, int, Z, ImaFontMetrics *)
IMA_NOT_YET(ImaTextOut, int, Z, const float *, const char *)
IMA_NOT_YET(ImaGetTextSize, int, Z, const char *, float *)
IMA_NOT_YET(ImaGetTextBox, int, Z, const char *, float *)
IMA_NOT_YET(ImaGetCharMetrics, int, Z, int, float *)
IMA_NOT_YET(ImaPolyPolygonDev, int, Z, const POINT *, const INT *, int)
IMA_NOT_YET(ImaDrawBitmap, int, Z, const float *, const BitmapDescriptor *)
IMA_NOT_YET(ImaTextOut3D, int, Z, const float *, const float *, const char *)
IMA_NOT_YET(ImaPolyPolygon3D, int, Z, const float *, const INT *, int)
IMA_NOT_YET(ImaExportDialog, int, const char *, void *)
IMA_NOT_YET(ImaExportTypeDialog, int, const char *, int *)
IMA_NOT_YET(ImaDefineLineStyle, int, const float *, int)
IMA_NOT_YET(ImaPie, int, Z, const float *, const float *, const float *)
IMA_NOT_YET(ImaGetLineStyleDef, int, LineStyleDef *, int)
IMA_NOT_YET(ImaSetLineEnd, int, Z, int, int)
IMA_NOT_YET(ImaGetLineEnd, int, Z, int)
IMA_NOT_YET(ImaSetClipRect, int, Z, const float *)
IMA_NOT_YET(ImaGetClipRect, int, Z, float *)

template <typename F>
ImaProc Slot(F f) {
  return reinterpret_cast<ImaProc>(f);
}

}  // namespace

const IMA_TABLE kImaTable = {
    ImaTerm,
    ImaGetOPCount,
    ImaGetOPInfo,
    ImaCreatePaintZDC,
    ImaCreateWindowZDC,
    ImaCreatePrinterZDC,
    ImaCreateMetafileZDC,
    ImaCreateBitmapZDC,
    ImaCreateFileZDC,
    ImaDestroyZDC,
    ImaSetUserWord,
    ImaGetUserWord,
    ImaSetUserLong,
    ImaGetUserLong,
    ImaGetDeviceCaps,
    ImaGetDeviceHandle,
    ImaPushZDC,
    ImaPopZDC,
    ImaGetMatrix,
    ImaCombineMatrix2D,
    ImaCombineMatrix3D,
    ImaPushMatrix,
    ImaPopMatrix,
    ImaTransformPoints,
    ImaSetMapMode,
    ImaGetMapMode,
    ImaSetWindow,
    ImaGetWindow,
    ImaSetViewport,
    ImaGetViewport,
    ImaLPtoDP,
    ImaDPtoLP,
    ImaPolylineDev,
    Slot(ImaPolyline),
    Slot(ImaPolyline3D),
    ImaPolygonDev,
    Slot(ImaPolygon),
    Slot(ImaPolygon3D),
    Slot(ImaPolyPolygon),
    Slot(ImaRectangle),
    Slot(ImaEllipse),
    Slot(ImaRoundRect),
    Slot(ImaBezierDev),
    Slot(ImaBezier),
    Slot(ImaFillBezierDev),
    Slot(ImaFillBezier),
    Slot(ImaMarkers),
    Slot(ImaSetColor),  // 47 line colour
    Slot(ImaGetColor),
    Slot(ImaSetColor),  // 49 line background colour
    Slot(ImaGetColor),
    Slot(ImaSetInt),  // 51 line background mode
    Slot(ImaGetInt),
    Slot(ImaSetInt),  // 53 line style
    Slot(ImaGetInt),
    Slot(ImaSetInt),  // 55 line width
    Slot(ImaGetInt),
    Slot(ImaSetColor),  // 57 fill colour
    Slot(ImaGetColor),
    Slot(ImaSetColor),  // 59 fill background colour
    Slot(ImaGetColor),
    Slot(ImaSetInt),  // 61 fill background mode
    Slot(ImaGetInt),
    Slot(ImaSetInt),  // 63 fill style
    Slot(ImaGetInt),
    Slot(ImaSetFillPattern),
    Slot(ImaGetFillPattern),
    Slot(ImaSetPatternOrigin),
    Slot(ImaGetPatternOrigin),
    Slot(ImaSetInt),  // 69 marker symbol
    Slot(ImaGetInt),
    Slot(ImaSetFloat),  // 71 marker size
    Slot(ImaGetFloat),
    Slot(ImaGetFaceCount),
    Slot(ImaGetFace),
    Slot(ImaSetColor),  // 75 text colour
    Slot(ImaGetColor),
    Slot(ImaSetFaceName),
    Slot(ImaGetFaceName),
    Slot(ImaSetInt),  // 79 text style
    Slot(ImaGetInt),
    Slot(ImaSetInt),  // 81 pitch and family
    Slot(ImaGetInt),
    Slot(ImaSetFloat),  // 83 text height
    Slot(ImaGetFloat),
    Slot(ImaSetInt),  // 85 text alignment
    Slot(ImaGetInt),
    ImaGetFontMetrics,
    Slot(ImaTextOut),
    Slot(ImaSetInt),  // 89 text mode
    Slot(ImaGetInt),
    Slot(ImaGetTextSize),
    Slot(ImaGetTextBox),
    Slot(ImaGetCharMetrics),
    Slot(ImaPolyPolygonDev),
    Slot(ImaDrawBitmap),
    Slot(ImaTextOut3D),
    ImaIdentity2D,
    ImaIdentity3D,
    ImaMultiply2D,
    ImaMultiply3D2D,
    ImaMultiply3D,
    ImaTranslate2D,
    ImaTranslate3D,
    ImaScale2D,
    ImaScale3D,
    ImaRotate2D,
    ImaRotateX,
    ImaRotateY,
    ImaRotateZ,
    ImaViewAngles,
    ImaPerspective,
    ImaMatrixTransform,
    ImaInvertMatrix,
    Slot(ImaPolyPolygon3D),
    Slot(ImaExportDialog),
    Slot(ImaExportTypeDialog),
    Slot(ImaDefineLineStyle),
    Slot(ImaSetFloat),  // 118 line-style scale
    ImaGetFloat,        // 119
    Slot(ImaPie),
    ImaGetZDCKind,
    ImaGetLineStyleDef,
    Slot(ImaSetLineEnd),
    Slot(ImaGetLineEnd),
    Slot(ImaSetFloat),  // 125 line-end size
    Slot(ImaGetFloat),
    Slot(ImaSetClipRect),
    Slot(ImaGetClipRect),
    {},
};
