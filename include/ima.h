/* The imaging system's entry table (IMA_TABLE) and the records it shares
 * with its callers and with the output processors.
 *
 * The imaging system passes the address of its table to every processor
 * creator (zro.h); the processors call back through it: slot 2 (the raster
 * bitmap processor finds the native one), 87, 98, 103, 105, 112, 119 and
 * 122 (the DXF and CGM processors). Those calls can arrive from inside a
 * processor call that the imaging system itself made. Every slot is
 * typed here but the export dialogs', declared by name with a generic
 * type until their users need their signatures. */
#ifndef ZR_IMA_H
#define ZR_IMA_H

#include <stddef.h>

#include "win/types.h"
#include "zrmodule.h"
#include "zro.h"
#include "zrtype.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- OpInfo (648 bytes, no pointers): what ImaGetOPInfo fills. The caller
 * fills the version-asked and flags words of the ModuleInfo first. */
typedef struct OpInfo {
  ModuleInfo module;
  OpDescriptor descriptor;
} OpInfo;

/* ---- ImaFontMetrics (62 bytes, no pointers): the realised font of a ZDC,
 * scaled by height / em size. */
#pragma pack(push, 2)
typedef struct ImaFontMetrics {
  LONG emSize; /* font units */
  float ascent;
  float descent;
  float internalLeading;
  float externalLeading;
  float averageWidth;
  float maximumWidth;
  float italicAngle;  /* radians */
  float obliqueAngle; /* radians */
  float smallestSize;
  float strikeoutThickness;
  float strikeoutPosition;
  float underlineThickness;
  float underlinePosition;
  WORD defaultChar;
  WORD breakChar;
  WORD pairCount;
} ImaFontMetrics;
#pragma pack(pop)

/* ---- LineStyleDef (44 bytes, no pointers): a user line style, id 1000 + its
 * index, in device units. */
#define IMA_MAXDASHES 10
typedef struct LineStyleDef {
  DWORD count;                  /* 1 to 10 */
  float lengths[IMA_MAXDASHES]; /* alternately drawn and skipped, a drawn one first */
} LineStyleDef;

/* ---- ExportFileChoice (260 bytes, no pointers): what the export dialog
 * (slot 115) answers, in a record the caller owns. */
#define IMA_EXPORTPATH 256
typedef struct ExportFileChoice {
  char path[IMA_EXPORTPATH]; /* the chosen file, a full path; emptied before the dialog opens */
  DWORD selectedOnly;        /* 1: the selected objects only; on entry the check box's first state */
} ExportFileChoice;

/* ---- The entry table (139 slots) ---------------------------------------------- */
/* A device context of the imaging system: an opaque key that is never
 * reused, not an address. */
typedef void *IMA_ZDC;
typedef void(WINAPI *ImaProc)(void); /* a slot whose signature is not declared here */
typedef int(WINAPI *ImaTermProc)(void);
typedef int(WINAPI *ImaGetOPCountProc)(void);
/* (processor index, OpInfo*) -> the processor's ZRO_INFO result. */
typedef int(WINAPI *ImaGetOPInfoProc)(int index, OpInfo *info);
typedef IMA_ZDC(WINAPI *ImaCreateWindowZDCProc)(HWND window, int index, DWORD extra); /* 3, 4 */
typedef IMA_ZDC(WINAPI *ImaCreatePrinterZDCProc)(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE *settings,
                                                 int index, DWORD extra);
typedef IMA_ZDC(WINAPI *ImaCreateMetafileZDCProc)(int index, DWORD extra);
typedef IMA_ZDC(WINAPI *ImaCreateBitmapZDCProc)(IMA_ZDC other, int index, DWORD extra);
typedef IMA_ZDC(WINAPI *ImaCreateFileZDCProc)(LPCSTR file, ExportParams *request, int index, DWORD extra);
/* The processor's close result: for a metafile device context its HMETAFILE. */
typedef LONG_PTR(WINAPI *ImaDestroyZDCProc)(IMA_ZDC zdc);
typedef WORD(WINAPI *ImaSetUserWordProc)(IMA_ZDC zdc, DWORD offset, WORD value);
typedef WORD(WINAPI *ImaGetUserWordProc)(IMA_ZDC zdc, DWORD offset);
typedef DWORD(WINAPI *ImaSetUserLongProc)(IMA_ZDC zdc, DWORD offset, DWORD value);
typedef DWORD(WINAPI *ImaGetUserLongProc)(IMA_ZDC zdc, DWORD offset);
typedef LONG(WINAPI *ImaGetDeviceCapsProc)(IMA_ZDC zdc, int index);
typedef HDC(WINAPI *ImaGetDeviceHandleProc)(IMA_ZDC zdc);
typedef int(WINAPI *ImaZdcProc)(IMA_ZDC zdc); /* 16, 17, 21, 22, 25, 121 */
typedef int(WINAPI *ImaGetMatrixProc)(IMA_ZDC zdc, float matrix[16]);
/* how: 1 the matrix before the transform, 2 after it, 3 in its place. */
typedef int(WINAPI *ImaCombineMatrixProc)(IMA_ZDC zdc, const float *matrix, int how); /* 19 (6), 20 (16) */
typedef int(WINAPI *ImaTransformPointsProc)(IMA_ZDC zdc, const void *source, void *destination, int count, int mode);
typedef int(WINAPI *ImaZdcIntProc)(IMA_ZDC zdc, int value);                                           /* 24 */
typedef int(WINAPI *ImaSetOriginExtentProc)(IMA_ZDC zdc, const POINT *origin, const SIZE *extent);    /* 26, 28 */
typedef int(WINAPI *ImaGetOriginExtentProc)(IMA_ZDC zdc, POINT *origin, SIZE *extent);                /* 27, 29 */
typedef int(WINAPI *ImaConvertProc)(IMA_ZDC zdc, const POINT *source, POINT *destination, int count); /* 30, 31 */
typedef int(WINAPI *ImaDevPointsProc)(IMA_ZDC zdc, const POINT *points, int count); /* 32, 35, 42, 44 */
typedef int(WINAPI *ImaGetFontMetricsProc)(IMA_ZDC zdc, ImaFontMetrics *metrics);
/* 1 when the user chose a file, 2 when the dialog was cancelled or failed; a
 * null title leaves the dialog its own caption. */
typedef int(WINAPI *ImaExportDialogProc)(LPCSTR title, ExportFileChoice *choice);
/* 1 with the index of the output processor for the file name, 2 when the
 * user cancelled the choice. */
typedef int(WINAPI *ImaExportTypeDialogProc)(LPCSTR name, int *index);
typedef void(WINAPI *ImaIdentity2DProc)(float matrix[6]);
typedef void(WINAPI *ImaIdentity3DProc)(float matrix[16]);
/* post 0: m := n·m (n applied first), nonzero: m := m·n. */
typedef int(WINAPI *ImaMultiplyProc)(float *m, const float *n, int post); /* 99 (6, 6), 100 (16, 6), 101 (16, 16) */
typedef int(WINAPI *ImaTranslate2DProc)(float matrix[6], float tx, float ty, int post);
typedef int(WINAPI *ImaTranslate3DProc)(float matrix[16], float tx, float ty, float tz, int post);
typedef int(WINAPI *ImaScale2DProc)(float matrix[6], float sx, float sy, int post);
typedef int(WINAPI *ImaScale3DProc)(float matrix[16], float sx, float sy, float sz, int post);
typedef int(WINAPI *ImaRotateProc)(float *matrix, float angle); /* 106 (6), 107-109 (16) */
typedef int(WINAPI *ImaViewAnglesProc)(float matrix[16], float a, float b, float distance);
typedef int(WINAPI *ImaPerspectiveProc)(float matrix[16], float distance);
typedef int(WINAPI *ImaMatrixTransformProc)(const float matrix[16], const void *source, void *destination, int count,
                                            int mode);
typedef int(WINAPI *ImaInvertMatrixProc)(const float source[16], float destination[16]);
typedef float(WINAPI *ImaGetLineStyleScaleProc)(IMA_ZDC zdc); /* 72, 84, 119, 126 */
/* World points: f32 pairs (33, 36, 43, 45) or triples (34, 37). */
typedef int(WINAPI *ImaWorldPointsProc)(IMA_ZDC zdc, const float *points, int count);
/* World points with the point count of each ring: pairs (38) or triples (114). */
typedef int(WINAPI *ImaPolyPolygonProc)(IMA_ZDC zdc, const float *points, const INT *counts, int rings);
typedef int(WINAPI *ImaPolyPolygonDevProc)(IMA_ZDC zdc, const POINT *points, const INT *counts, int rings);
/* A world box {x0, y0, x1, y1}, corners in any order (39, 40); the clip
 * rectangle {left, top, right, bottom}, y upward, or null (127). */
typedef int(WINAPI *ImaBoxProc)(IMA_ZDC zdc, const float *box);
typedef int(WINAPI *ImaGetClipRectProc)(IMA_ZDC zdc, float rect[4]);
typedef int(WINAPI *ImaRoundRectProc)(IMA_ZDC zdc, const float box[4], const float radii[2]);
/* The pie of a box from the ray through `start` to the ray through `end`. */
typedef int(WINAPI *ImaPieProc)(IMA_ZDC zdc, const float box[4], const float start[2], const float end[2]);
typedef int(WINAPI *ImaSetColorProc)(IMA_ZDC zdc, COLORREF color);
typedef COLORREF(WINAPI *ImaGetColorProc)(IMA_ZDC zdc);
typedef int(WINAPI *ImaSetFillPatternProc)(IMA_ZDC zdc, const void *dib, DWORD length);
typedef DWORD(WINAPI *ImaGetFillPatternProc)(IMA_ZDC zdc, void *buffer);
typedef int(WINAPI *ImaSetPointProc)(IMA_ZDC zdc, const POINT *point);
typedef int(WINAPI *ImaGetPointProc)(IMA_ZDC zdc, POINT *point);
/* (lengths, 1 to 10 of them) -> the user style id, 1000 or more, or 0. */
typedef int(WINAPI *ImaDefineLineStyleProc)(const float *lengths, int count);
typedef int(WINAPI *ImaSetFloatProc)(IMA_ZDC zdc, float value); /* 71, 83, 118, 125 */
/* which 0 = start, 1 = end; shape 0 (none) to 4. */
typedef int(WINAPI *ImaSetLineEndProc)(IMA_ZDC zdc, int which, int shape);
/* (definition out or null, user style id) -> number of user styles. */
typedef int(WINAPI *ImaGetLineStyleDefProc)(LineStyleDef *definition, int id);
/* The text state (75 to 86, 89, 90): setters answer 1, 0 for a bad device
 * context; the style and pitch-and-family getters answer their word
 * sign-extended. */
typedef int(WINAPI *ImaSetTextProc)(IMA_ZDC zdc, const char *text); /* 77 */
typedef int(WINAPI *ImaGetTextProc)(IMA_ZDC zdc, char *buffer);     /* 78: 32 bytes */
typedef int(WINAPI *ImaSetWordProc)(IMA_ZDC zdc, WORD value);       /* 79, 81, 85, 89 */
typedef int(WINAPI *ImaGetFaceCountProc)(void);
typedef int(WINAPI *ImaGetFaceProc)(int index, TypefaceRecord *record);
/* Text from a world point; the string's bytes are character codes. */
typedef int(WINAPI *ImaTextOutProc)(IMA_ZDC zdc, const float point[2], const char *text);
typedef int(WINAPI *ImaMeasureProc)(IMA_ZDC zdc, const char *text, float *out); /* 91 (2), 92 (4) */
typedef int(WINAPI *ImaGetCharMetricsProc)(IMA_ZDC zdc, int code, float out[5]);
typedef int(WINAPI *ImaTextOut3DProc)(IMA_ZDC zdc, const float point[3], const float directions[6], const char *text);
typedef int(WINAPI *ImaDrawBitmapProc)(IMA_ZDC zdc, const float rectangle[4], const BitmapDescriptor *bitmap);

struct IMA_TABLE {
  ImaTermProc term;                           /* 0 ImaTerm */
  ImaGetOPCountProc getOPCount;               /* 1 ImaGetOPCount */
  ImaGetOPInfoProc getOPInfo;                 /* 2 ImaGetOPInfo */
  ImaCreateWindowZDCProc createPaintZDC;      /* 3 ImaCreatePaintZDC */
  ImaCreateWindowZDCProc createWindowZDC;     /* 4 ImaCreateWindowZDC */
  ImaCreatePrinterZDCProc createPrinterZDC;   /* 5 ImaCreatePrinterZDC */
  ImaCreateMetafileZDCProc createMetafileZDC; /* 6 ImaCreateMetafileZDC */
  ImaCreateBitmapZDCProc createBitmapZDC;     /* 7 ImaCreateBitmapZDC */
  ImaCreateFileZDCProc createFileZDC;         /* 8 ImaCreateFileZDC */
  ImaDestroyZDCProc destroyZDC;               /* 9 ImaDestroyZDC */
  ImaSetUserWordProc setUserWord;             /* 10 ImaSetUserWord */
  ImaGetUserWordProc getUserWord;             /* 11 ImaGetUserWord */
  ImaSetUserLongProc setUserLong;             /* 12 ImaSetUserLong */
  ImaGetUserLongProc getUserLong;             /* 13 ImaGetUserLong */
  ImaGetDeviceCapsProc getDeviceCaps;         /* 14 ImaGetDeviceCaps */
  ImaGetDeviceHandleProc getDeviceHandle;     /* 15 ImaGetDeviceHandle */
  ImaZdcProc pushZDC;                         /* 16 ImaPushZDC */
  ImaZdcProc popZDC;                          /* 17 ImaPopZDC */
  ImaGetMatrixProc getMatrix;                 /* 18 ImaGetMatrix */
  ImaCombineMatrixProc combineMatrix2D;       /* 19 ImaCombineMatrix2D */
  ImaCombineMatrixProc combineMatrix3D;       /* 20 ImaCombineMatrix3D */
  ImaZdcProc pushMatrix;                      /* 21 ImaPushMatrix */
  ImaZdcProc popMatrix;                       /* 22 ImaPopMatrix */
  ImaTransformPointsProc transformPoints;     /* 23 ImaTransformPoints */
  ImaZdcIntProc setMapMode;                   /* 24 ImaSetMapMode */
  ImaZdcProc getMapMode;                      /* 25 ImaGetMapMode */
  ImaSetOriginExtentProc setWindow;           /* 26 ImaSetWindow */
  ImaGetOriginExtentProc getWindow;           /* 27 ImaGetWindow */
  ImaSetOriginExtentProc setViewport;         /* 28 ImaSetViewport */
  ImaGetOriginExtentProc getViewport;         /* 29 ImaGetViewport */
  ImaConvertProc lpToDP;                      /* 30 ImaLPtoDP */
  ImaConvertProc dpToLP;                      /* 31 ImaDPtoLP */
  ImaDevPointsProc polylineDev;               /* 32 ImaPolylineDev */
  ImaWorldPointsProc polyline;                /* 33 ImaPolyline */
  ImaWorldPointsProc polyline3D;              /* 34 ImaPolyline3D */
  ImaDevPointsProc polygonDev;                /* 35 ImaPolygonDev */
  ImaWorldPointsProc polygon;                 /* 36 ImaPolygon */
  ImaWorldPointsProc polygon3D;               /* 37 ImaPolygon3D */
  ImaPolyPolygonProc polyPolygon;             /* 38 ImaPolyPolygon */
  ImaBoxProc rectangle;                       /* 39 ImaRectangle */
  ImaBoxProc ellipse;                         /* 40 ImaEllipse */
  ImaRoundRectProc roundRect;                 /* 41 ImaRoundRect */
  ImaDevPointsProc bezierDev;                 /* 42 ImaBezierDev */
  ImaWorldPointsProc bezier;                  /* 43 ImaBezier */
  ImaDevPointsProc fillBezierDev;             /* 44 ImaFillBezierDev */
  ImaWorldPointsProc fillBezier;              /* 45 ImaFillBezier */
  ImaWorldPointsProc markers;                 /* 46 ImaMarkers */
  ImaSetColorProc setLineColor;               /* 47 ImaSetLineColor */
  ImaGetColorProc getLineColor;               /* 48 ImaGetLineColor */
  ImaSetColorProc setLineBkColor;             /* 49 ImaSetLineBkColor */
  ImaGetColorProc getLineBkColor;             /* 50 ImaGetLineBkColor */
  ImaZdcIntProc setLineBkMode;                /* 51 ImaSetLineBkMode */
  ImaZdcProc getLineBkMode;                   /* 52 ImaGetLineBkMode */
  ImaZdcIntProc setLineStyle;                 /* 53 ImaSetLineStyle */
  ImaZdcProc getLineStyle;                    /* 54 ImaGetLineStyle */
  ImaZdcIntProc setLineWidth;                 /* 55 ImaSetLineWidth */
  ImaZdcProc getLineWidth;                    /* 56 ImaGetLineWidth */
  ImaSetColorProc setFillColor;               /* 57 ImaSetFillColor */
  ImaGetColorProc getFillColor;               /* 58 ImaGetFillColor */
  ImaSetColorProc setFillBkColor;             /* 59 ImaSetFillBkColor */
  ImaGetColorProc getFillBkColor;             /* 60 ImaGetFillBkColor */
  ImaZdcIntProc setFillBkMode;                /* 61 ImaSetFillBkMode */
  ImaZdcProc getFillBkMode;                   /* 62 ImaGetFillBkMode */
  ImaZdcIntProc setFillStyle;                 /* 63 ImaSetFillStyle */
  ImaZdcProc getFillStyle;                    /* 64 ImaGetFillStyle */
  ImaSetFillPatternProc setFillPattern;       /* 65 ImaSetFillPattern */
  ImaGetFillPatternProc getFillPattern;       /* 66 ImaGetFillPattern */
  ImaSetPointProc setPatternOrigin;           /* 67 ImaSetPatternOrigin */
  ImaGetPointProc getPatternOrigin;           /* 68 ImaGetPatternOrigin */
  ImaZdcIntProc setMarkerSymbol;              /* 69 ImaSetMarkerSymbol */
  ImaZdcProc getMarkerSymbol;                 /* 70 ImaGetMarkerSymbol */
  ImaSetFloatProc setMarkerSize;              /* 71 ImaSetMarkerSize */
  ImaGetLineStyleScaleProc getMarkerSize;     /* 72 ImaGetMarkerSize */
  ImaGetFaceCountProc getFaceCount;           /* 73 ImaGetFaceCount */
  ImaGetFaceProc getFace;                     /* 74 ImaGetFace */
  ImaSetColorProc setTextColor;               /* 75 ImaSetTextColor */
  ImaGetColorProc getTextColor;               /* 76 ImaGetTextColor */
  ImaSetTextProc setFaceName;                 /* 77 ImaSetFaceName */
  ImaGetTextProc getFaceName;                 /* 78 ImaGetFaceName */
  ImaSetWordProc setTextStyle;                /* 79 ImaSetTextStyle */
  ImaZdcProc getTextStyle;                    /* 80 ImaGetTextStyle */
  ImaSetWordProc setPitchFamily;              /* 81 ImaSetPitchFamily */
  ImaZdcProc getPitchFamily;                  /* 82 ImaGetPitchFamily */
  ImaSetFloatProc setTextHeight;              /* 83 ImaSetTextHeight */
  ImaGetLineStyleScaleProc getTextHeight;     /* 84 ImaGetTextHeight */
  ImaSetWordProc setTextAlign;                /* 85 ImaSetTextAlign */
  ImaZdcProc getTextAlign;                    /* 86 ImaGetTextAlign */
  ImaGetFontMetricsProc getFontMetrics;       /* 87 ImaGetFontMetrics */
  ImaTextOutProc textOut;                     /* 88 ImaTextOut */
  ImaSetWordProc setTextMode;                 /* 89 ImaSetTextMode */
  ImaZdcProc getTextMode;                     /* 90 ImaGetTextMode */
  ImaMeasureProc getTextSize;                 /* 91 ImaGetTextSize */
  ImaMeasureProc getTextBox;                  /* 92 ImaGetTextBox */
  ImaGetCharMetricsProc getCharMetrics;       /* 93 ImaGetCharMetrics */
  ImaPolyPolygonDevProc polyPolygonDev;       /* 94 ImaPolyPolygonDev */
  ImaDrawBitmapProc drawBitmap;               /* 95 ImaDrawBitmap */
  ImaTextOut3DProc textOut3D;                 /* 96 ImaTextOut3D */
  ImaIdentity2DProc identity2D;               /* 97 ImaIdentity2D */
  ImaIdentity3DProc identity3D;               /* 98 ImaIdentity3D */
  ImaMultiplyProc multiply2D;                 /* 99 ImaMultiply2D */
  ImaMultiplyProc multiply3D2D;               /* 100 ImaMultiply3D2D */
  ImaMultiplyProc multiply3D;                 /* 101 ImaMultiply3D */
  ImaTranslate2DProc translate2D;             /* 102 ImaTranslate2D */
  ImaTranslate3DProc translate3D;             /* 103 ImaTranslate3D */
  ImaScale2DProc scale2D;                     /* 104 ImaScale2D */
  ImaScale3DProc scale3D;                     /* 105 ImaScale3D */
  ImaRotateProc rotate2D;                     /* 106 ImaRotate2D */
  ImaRotateProc rotateX;                      /* 107 ImaRotateX */
  ImaRotateProc rotateY;                      /* 108 ImaRotateY */
  ImaRotateProc rotateZ;                      /* 109 ImaRotateZ */
  ImaViewAnglesProc viewAngles;               /* 110 ImaViewAngles */
  ImaPerspectiveProc perspective;             /* 111 ImaPerspective */
  ImaMatrixTransformProc matrixTransform;     /* 112 ImaMatrixTransform */
  ImaInvertMatrixProc invertMatrix;           /* 113 ImaInvertMatrix */
  ImaPolyPolygonProc polyPolygon3D;           /* 114 ImaPolyPolygon3D */
  ImaExportDialogProc exportDialog;           /* 115 ImaExportDialog */
  ImaExportTypeDialogProc exportTypeDialog;   /* 116 ImaExportTypeDialog */
  ImaDefineLineStyleProc defineLineStyle;     /* 117 ImaDefineLineStyle */
  ImaSetFloatProc setLineStyleScale;          /* 118 ImaSetLineStyleScale */
  ImaGetLineStyleScaleProc getLineStyleScale; /* 119 ImaGetLineStyleScale */
  ImaPieProc pie;                             /* 120 ImaPie */
  ImaZdcProc getZDCKind;                      /* 121 ImaGetZDCKind */
  ImaGetLineStyleDefProc getLineStyleDef;     /* 122 ImaGetLineStyleDef */
  ImaSetLineEndProc setLineEnd;               /* 123 ImaSetLineEnd */
  ImaZdcIntProc getLineEnd;                   /* 124 ImaGetLineEnd */
  ImaSetFloatProc setLineEndSize;             /* 125 ImaSetLineEndSize */
  ImaGetLineStyleScaleProc getLineEndSize;    /* 126 ImaGetLineEndSize */
  ImaBoxProc setClipRect;                     /* 127 ImaSetClipRect */
  ImaGetClipRectProc getClipRect;             /* 128 ImaGetClipRect */
  ImaProc unused129[10];                      /* 129-138 null */
};

#ifdef __cplusplus
}

static_assert(sizeof(IMA_TABLE) == IMA_SLOTS * sizeof(void *), "one pointer a slot");
static_assert(offsetof(IMA_TABLE, getOPInfo) == 2 * sizeof(void *) &&
              offsetof(IMA_TABLE, getFontMetrics) == 87 * sizeof(void *) &&
              offsetof(IMA_TABLE, identity3D) == 98 * sizeof(void *) &&
              offsetof(IMA_TABLE, translate3D) == 103 * sizeof(void *) &&
              offsetof(IMA_TABLE, scale3D) == 105 * sizeof(void *) &&
              offsetof(IMA_TABLE, matrixTransform) == 112 * sizeof(void *) &&
              offsetof(IMA_TABLE, getLineStyleScale) == 119 * sizeof(void *) &&
              offsetof(IMA_TABLE, getLineStyleDef) == 122 * sizeof(void *) &&
              offsetof(IMA_TABLE, getClipRect) == 128 * sizeof(void *));
static_assert(sizeof(OpInfo) == 648 && offsetof(OpInfo, descriptor) == 96);
static_assert(sizeof(ImaFontMetrics) == 62 && offsetof(ImaFontMetrics, defaultChar) == 56 &&
              offsetof(ImaFontMetrics, pairCount) == 60);
static_assert(sizeof(LineStyleDef) == 44);
static_assert(sizeof(ExportFileChoice) == 260 && offsetof(ExportFileChoice, selectedOnly) == 256);
#endif

#endif
