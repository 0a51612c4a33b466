/*
 * Loads a raw snapshot into the image: the header is planned first, then the BMP headers and
 * buffers are fitted to the plan, the payload is read into m_pWork, and the picture is made from
 * it in m_pPixels. A refused header returns before any member changes; later failures clear
 * m_bValid.
 */
#include <cstring>

#include "I420Converter.h"
#include "RawSnapshotFormat.h"
#include "SnapshotImage.h"
#include "SnapshotUpscaler.h"
#include "base/File.h"
#include "base/FileException.h"

namespace {

// The file ended earlier than its length said: it changed while being read.
void ReadExactly(CFile& file, void* buffer, uint32_t count) {
    if (file.Read(buffer, count) != count) {
        throw CFileException(CFileException::endOfFile, 0, {});
    }
}

// The rows of a 640 x 480 I420 payload converted as the upscaler asks for
// them, a row pair at a time: the converted picture is never stored whole.
class I420Rows : public SourceRows {
public:
    explicit I420Rows(const uint8_t* payload)
        : m_converter(payload, kEnlargeableWidth, kEnlargeableHeight) {}

    const uint8_t* Row(int32_t r) override {
        const int32_t row = kEnlargeableHeight - 1 - r;  // counted from the top
        const int32_t top = row & ~1;
        // Rows 2n and 2n + 1 share chroma, so they are converted together and kept. r = 0 is row
        // 479 and converts pair 478; r = 1 finds it ready. The returned pointer holds its row only
        // until another pair is asked for.
        if (top != m_top) {
            m_converter.ConvertPair(static_cast<size_t>(top), m_rows[0], m_rows[1]);
            m_top = top;
        }
        return m_rows[row - top];
    }

private:
    I420RowConverter m_converter;
    int32_t m_top = -1;
    uint8_t m_rows[2][kEnlargeableWidth * 3];
};

}  // namespace

int CSnapshotImage::LoadRaw(CFile& file) {
    try {
        const uint64_t fileLength = file.GetLength();
        if (fileLength < 2) {
            return IMG_BAD_FORMAT;
        }
        const RawSnapshotHeader header = ReadRawSnapshotHeader(file, fileLength);
        RawLoadPlan plan;
        if (PlanRawLoad(header, fileLength, plan) != RawRefusal::none) {
            return IMG_BAD_FORMAT;
        }

        BmpInfoHeader& info = m_bitmapInfo.bmiHeader;
        info.biBitCount = 24;
        info.biWidth = plan.picture.cx;
        info.biHeight = plan.picture.cy;
        m_fileHeader.bfSize = kBitmapHeadersBytes + plan.imageSize;

        if (!FitBuffer(m_pPixels, m_nPixelCapacity, plan.imageSize, kRetainedPixelBytes) ||
            !FitBuffer(m_pWork, m_nWorkCapacity, plan.workBytes, kRetainedWorkBytes)) {
            m_bValid = 0;
            return IMG_NO_MEMORY;
        }
        // ReadRawSnapshotHeader left the file at the payload, so nothing may move the position in
        // between.
        ReadExactly(file, m_pWork, plan.payloadBytes);

        if (plan.format == RAW_FORMAT_I420 && plan.enlarge) {
            I420Rows rows(m_pWork);
            ScaleUpRows(rows, m_pPixels, plan.width, plan.height, plan.picture.cx, plan.picture.cy);
        } else if (plan.format == RAW_FORMAT_I420) {
            ConvertI420ToBgr(m_pWork, plan.width, plan.height, m_pPixels, RowStride(plan.width));
        } else if (plan.enlarge) {
            ScaleUp(m_pWork, m_pPixels, plan.width, plan.height, plan.picture.cx, plan.picture.cy);
        } else {
            // The payload may be longer than the picture; PlanPayload has made sure it isn't
            // shorter.
            std::memcpy(m_pPixels, m_pWork, plan.imageSize);
        }
        m_bValid = 1;
        return IMG_OK;
    } catch (const CFileException&) {
        // Errors from GetLength or the header read land here too, so they invalidate the image
        // although its contents are unchanged.
        m_bValid = 0;
        return IMG_READ_ERROR;
    }
}
