// One writer a format, each in the file of its name. Every writer takes an
// image that CheckView accepted and answers as WriteHandFormat does.
#ifndef ACCUISR5_WRITERS_FORMATS_H
#define ACCUISR5_WRITERS_FORMATS_H

#include "writers.h"

namespace accu {

int WriteBmp(const RasterView &image, WriteOutput &out);
int WritePcx(const RasterView &image, WriteOutput &out);
int WriteDcx(const RasterView &image, WriteOutput &out);
int WriteTga(const RasterView &image, WriteOutput &out);
int WriteXbm(const RasterView &image, WriteOutput &out);
int WriteXwd(const RasterView &image, WriteOutput &out);
int WriteSunRaster(const RasterView &image, WriteOutput &out);
int WritePict(const RasterView &image, WriteOutput &out);
int WriteWpg(const RasterView &image, WriteOutput &out);
int WriteIco(const RasterView &image, WriteOutput &out);
int WriteMacPaint(const RasterView &image, WriteOutput &out);
int WriteCut(const RasterView &image, WriteOutput &out);
int WriteEps(const RasterView &image, WriteOutput &out);
int WritePsd(const RasterView &image, WriteOutput &out);
int WriteMsp(const RasterView &image, WriteOutput &out);
int WriteIlbm(const RasterView &image, WriteOutput &out);
int WriteGemImg(const RasterView &image, WriteOutput &out);
int WriteClipboard(const RasterView &image, WriteOutput &out);

// The packed device-independent bitmap of the image (header, colour table,
// bits) as BMP, ICO and clipboard files hold it; `heightField` is written
// as the header's height (an icon doubles it for its mask). Without `rows`
// it stops after the colour table.
void PackedDib(const RasterView &image, int32_t heightField, std::vector<uint8_t> &out, bool rows = true);
// The byte size of PackedDib's output, in 64 bits.
uint64_t PackedDibSize(const RasterView &image);

}  // namespace accu

#endif
