// The image-file control: every output type is checked by its leading bytes
// and by a reader that is not ours (ImageMagick's identify and convert,
// tiffinfo, wmf2svg, emf2svg-conv, and a record walk of our own for the
// metafiles), including the pixels that come back out.
#include "base/OwnedTempFolder.h"
#include "imagefile/ImageFile.h"

#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <thread>

// Lets RasterImage be a column type in refusesBadInput_data.
Q_DECLARE_METATYPE(RasterImage)

namespace {

// 64 x 48 at 150 dpi: two gradients, a red block near the top left and a
// blue block near the bottom right, so a flipped picture or swapped
// channels show at once.
RasterImage MakeRaster(int width = 64, int height = 48)
{
    RasterImage image;
    image.width = width;
    image.height = height;
    image.dpiX = 150;
    image.dpiY = 150;
    // width*height*3 bytes, RGB row by row from the top: 9216 for the default 64 x 48.
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            // Red runs from 0 at the left edge to 255 at the right, green likewise from top to
            // bottom; at x = 32 of 64, red is 32*255/63 = 129. The max keeps a width or height of
            // 1 from dividing by zero.
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = 96;
            // The blocks sit at fixed pixel positions whatever the size, so ComparePixels can
            // probe their centres on any page at least 56 by 42; a page 33 wide gets no blue
            // block.
            if (x >= 8 && x < 24 && y >= 6 && y < 18) {
                p[0] = 255; p[1] = 0; p[2] = 0;
            }
            if (x >= 40 && x < 56 && y >= 30 && y < 42) {
                p[0] = 0; p[1] = 0; p[2] = 255;
            }
        }
    }
    return image;
}

RasterImage MakeGreyRaster()
{
    // Copies each pixel's red value into green and blue, so every pixel is grey; the red block
    // turns white and the blue block black.
    RasterImage image = MakeRaster();
    for (std::size_t i = 0; i < image.rgb.size(); i += 3)
        image.rgb[i + 1] = image.rgb[i + 2] = image.rgb[i];
    return image;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// exitCode stays -1 when the tool does not start within 10 seconds or does not exit normally, so a
// missing tool fails the caller's exit check with its name in err. Input goes to stdin, which is
// closed in every case so a tool reading it sees its end; the wait for the tool to finish is at
// most a minute.
Run RunTool(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, args);
    Run run;
    if (!process.waitForStarted(10000)) {
        run.err = program.toUtf8() + " could not be started";
        return run;
    }
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The pixels of an image file (or of PNG data on stdin) as 8-bit RGB, read
// by ImageMagick.
QByteArray PixelsByConvert(const QString& file)
{
    // rgb:- makes convert write raw 8-bit samples to stdout, one triple per pixel with no header,
    // the layout of RasterImage::rgb; a suffix such as [0] on the file picks one page.
    return RunTool(QStringLiteral("convert"), {file, QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")}).out;
}

QByteArray PngPixelsByConvert(const QByteArray& png)
{
    // png:- makes convert read PNG data from stdin; used for the images taken out of converted
    // SVGs.
    return RunTool(QStringLiteral("convert"), {QStringLiteral("png:-"), QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")}, png).out;
}

// Empty when the pixels match: exactly, or within a mean difference for
// lossy formats, with the two colour blocks still clearly red and blue.
QString ComparePixels(const RasterImage& expected, const QByteArray& actual, double maxMeanDiff)
{
    const auto size = static_cast<qsizetype>(expected.rgb.size());
    // The size is checked before anything else, since the probes below index actual by the
    // expected width.
    if (actual.size() != size)
        return QStringLiteral("got %1 bytes of pixels, expected %2").arg(actual.size()).arg(size);
    double total = 0;
    // Mean absolute difference over every byte: 64 x 48 gives 9216 bytes, so a limit of 4.0 allows
    // a total of 36864.
    for (qsizetype i = 0; i < size; ++i)
        total += std::abs(int(static_cast<std::uint8_t>(actual[i])) - int(expected.rgb[static_cast<std::size_t>(i)]));
    const double mean = total / double(size);
    if (mean > maxMeanDiff)
        return QStringLiteral("mean difference %1 exceeds %2").arg(mean).arg(maxMeanDiff);
    auto pixel = [&](int x, int y, int c) {
        return int(static_cast<std::uint8_t>(actual[(qsizetype(y) * expected.width + x) * 3 + c]));
    };
    // Centres of the red block (x 8 to 23, y 6 to 17) and the blue block (x 40 to 55, y 30 to 41)
    // drawn by MakeRaster.
    const int cx = 15, cy = 11, bx = 47, by = 35; // block centres
    // Red must be at least 200 and blue at most 60 in the red block, the reverse in the blue one;
    // this catches swapped channels even when the mean is within its limit.
    if (pixel(cx, cy, 0) < 200 || pixel(cx, cy, 2) > 60)
        return QStringLiteral("the red block is not red");
    if (pixel(bx, by, 2) < 200 || pixel(bx, by, 0) > 60)
        return QStringLiteral("the blue block is not blue");
    return {};
}

std::uint32_t U32(const QByteArray& d, qsizetype at)
{
    // Little-endian reads that give 0 when the field would run past the data, so a truncated file
    // makes the walkers report a wrong value instead of reading beyond the buffer.
    if (at < 0 || at + 4 > d.size())
        return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(d.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t U16(const QByteArray& d, qsizetype at)
{
    if (at < 0 || at + 2 > d.size())
        return 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(d.constData() + at);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Decodes a 24-bit BI_RGB DIB (header at `at`, pixels at `bits`) to RGB.
QByteArray DecodeDib(const QByteArray& d, qsizetype at, qsizetype bits)
{
    const int w = static_cast<int>(U32(d, at + 4));
    const int h = static_cast<int>(U32(d, at + 8));
    // Anything but a 40-byte header, 24 bits per pixel and compression 0 gives no pixels, which
    // ComparePixels then reports as a size mismatch.
    if (U32(d, at) != 40 || U16(d, at + 14) != 24 || U32(d, at + 16) != 0 || w <= 0 || h == 0)
        return {};
    const int rows = std::abs(h);
    // Rows are padded to a multiple of 4 bytes: 64 pixels take 192 bytes, and 33 pixels take 99
    // rounded up to 100.
    const qsizetype stride = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
    if (bits + stride * rows > d.size())
        return {};
    QByteArray rgb;
    rgb.reserve(qsizetype(w) * rows * 3);
    for (int y = 0; y < rows; ++y) {
        // A positive height stores the bottom row first, so output row y reads stored row
        // rows-1-y; a negative height is already top-down.
        const qsizetype row = bits + stride * (h > 0 ? rows - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            // Stored order is blue, green, red; it is appended as red, green, blue.
            rgb.append(d[row + x * 3 + 2]);
            rgb.append(d[row + x * 3 + 1]);
            rgb.append(d[row + x * 3]);
        }
    }
    return rgb;
}

// Walks the records of an EMF file: header first with its signature, sizes
// that add up to the file and to nBytes, the record count, EMR_EOF last.
// Returns a problem, or empty and the pixels of the stretch-DIB record.
QString WalkEmf(const QByteArray& d, const RasterImage& image, QByteArray* pixels)
{
    if (U32(d, 0) != 1)
        return QStringLiteral("the first record is not EMR_HEADER");
    if (d.mid(40, 4) != QByteArray(" EMF"))
        return QStringLiteral("no EMF signature at offset 40");
    if (U32(d, 48) != std::uint32_t(d.size()))
        return QStringLiteral("nBytes %1 is not the file size %2").arg(U32(d, 48)).arg(d.size());
    // The frame's right edge is compared with the width at 2540 units per inch: 64 pixels at 150
    // dpi give 64*2540/150 = 1083, and a difference of up to 2 is accepted.
    const int frameRight = static_cast<int>(U32(d, 32));
    const int frameWanted = image.width * 2540 / image.dpiX;
    if (std::abs(frameRight - frameWanted) > 2)
        return QStringLiteral("frame right %1, expected about %2").arg(frameRight).arg(frameWanted);
    // The walk starts at offset 0, so the header counts as a record; each size must be at least 8,
    // a multiple of 4 and inside the file, so the walk advances and ends on the file's last byte.
    qsizetype at = 0;
    std::uint32_t records = 0, lastType = 0;
    while (at < d.size()) {
        const std::uint32_t type = U32(d, at);
        const std::uint32_t size = U32(d, at + 4);
        if (size < 8 || size % 4 != 0 || at + qsizetype(size) > d.size())
            return QStringLiteral("record %1 has a bad size %2").arg(records).arg(size);
        if (type == 81) { // EMR_STRETCHDIBITS
            // The offsets read at 48 and 56 are relative to the record's start, hence at + ...; a
            // later stretch record would replace the pixels of an earlier one.
            if (U32(d, at + 40) != std::uint32_t(image.width) || U32(d, at + 44) != std::uint32_t(image.height))
                return QStringLiteral("the source rectangle is not the page");
            *pixels = DecodeDib(d, at + U32(d, at + 48), at + U32(d, at + 56));
        }
        lastType = type;
        ++records;
        at += size;
    }
    // The count at offset 52 must include the header and EOF records, since the walk counts both.
    if (records != U32(d, 52))
        return QStringLiteral("%1 records, header says %2").arg(records).arg(U32(d, 52));
    if (lastType != 14)
        return QStringLiteral("the last record is not EMR_EOF");
    return {};
}

// Walks a placeable WMF: key and checksum, header sizes in words, records
// that add up to the file, META_EOF last.
QString WalkWmf(const QByteArray& d, const RasterImage& image)
{
    if (U32(d, 0) != 0x9AC6CDD7u)
        return QStringLiteral("no placeable header");
    // The placeable header's words at 10 and 12 must equal the pixel width and height, and the
    // word at 14 the horizontal dpi.
    if (U16(d, 10) != image.width || U16(d, 12) != image.height || U16(d, 14) != image.dpiX)
        return QStringLiteral("the placeable header does not give the page size at its resolution");
    std::uint16_t checksum = 0;
    // The checksum is the XOR of the ten 16-bit words before it.
    for (int i = 0; i < 20; i += 2)
        checksum ^= U16(d, i);
    if (checksum != U16(d, 20))
        return QStringLiteral("bad placeable checksum");
    // The first two words of the META header after the 22-byte placeable header must be 1 and 9;
    // the 9 matches the 18 bytes the record walk skips.
    if (U16(d, 22) != 1 || U16(d, 24) != 9)
        return QStringLiteral("bad META header");
    // The word count at 28 covers everything after the placeable header, so twice it must equal
    // the file size less 22.
    if (qsizetype(U32(d, 28)) * 2 != d.size() - 22)
        return QStringLiteral("mtSize does not match the file");
    qsizetype at = 22 + 18;
    std::uint32_t largest = 0;
    std::uint16_t last = 0xFFFF;
    while (at < d.size()) {
        // Each record starts with its length in words as 32 bits, then a 16-bit function; a length
        // below 3 could not hold both and would stop the walk advancing.
        const std::uint32_t words = U32(d, at);
        if (words < 3 || at + qsizetype(words) * 2 > d.size())
            return QStringLiteral("a record has a bad size");
        largest = std::max(largest, words);
        last = U16(d, at + 4);
        at += qsizetype(words) * 2;
    }
    if (last != 0)
        return QStringLiteral("the last record is not META_EOF");
    // The value at 34 must equal the longest record seen, in words.
    if (U32(d, 22 + 12) != largest)
        return QStringLiteral("mtMaxRecord is not the largest record");
    return {};
}

// The PNG data of the first inline image of an SVG.
QByteArray FirstSvgPng(const QByteArray& svg)
{
    // Base64 may be broken over lines, so whitespace is allowed in the match and removed before
    // decoding; with no match the result is empty, which the callers report.
    static const QRegularExpression re(QStringLiteral("data:image/png;base64,([A-Za-z0-9+/=\\s]+)"));
    const auto match = re.match(QString::fromLatin1(svg));
    return match.hasMatch() ? QByteArray::fromBase64(match.captured(1).remove(QRegularExpression(QStringLiteral("\\s"))).toLatin1())
                            : QByteArray();
}

int TiffPageCount(const QString& file)
{
    // tiffinfo prints one such line per page.
    return int(RunTool(QStringLiteral("tiffinfo"), {file}).out.count("TIFF Directory at offset"));
}

QStringList FolderEntries(const QString& folder)
{
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot is
    // still seen.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestImageFile : public QObject
{
    Q_OBJECT

private slots:
    void savesEachType_data();
    void savesEachType();
    void keepsGreyPagesInRgb();
    void jpegQuality();
    void multiPageTiff_data();
    void multiPageTiff();
    void appendsTiffPages();
    void tiffWriterWithoutCommitLeavesNothing();
    void refusesBadInput_data();
    void refusesBadInput();
    void failedSaveKeepsOldFile();
    void leavesWhatIsNotAFileAlone_data();
    void leavesWhatIsNotAFileAlone();
    void replacingKeepsPermissions();
    void loadsWhatItWrote_data();
    void loadsWhatItWrote();
    void loadsByContentNotName();
    void loadsOtherBmpLayouts();
    void loadFlattensTransparency();
    void savesFromSeveralThreads();
    void largePngOnLentThreads_data();
    void largePngOnLentThreads();
    void imageMagickKeepsToItsMemory();
    void imageMagickTakesNoMoreInAllThanItIsGiven();
};

void TestImageFile::savesEachType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QString>("identifyFormat"); // empty: ImageMagick cannot read it
    QTest::addColumn<double>("maxMeanDiff");

    // Types are given as bare numbers 1 to 11, so the rows also pin the numbering; only JPEG and
    // GIF, whose reduction to 256 colours alters the gradients, allow a mean difference.
    QTest::newRow("1 JPEG") << 1 << "jpg" << QByteArray("\xFF\xD8\xFF") << "JPEG" << 4.0;
    QTest::newRow("2 BMP") << 2 << "bmp" << QByteArray("BM") << "BMP3" << 0.0;
    QTest::newRow("3 TIFF") << 3 << "tif" << QByteArray("II*\0", 4) << "TIFF" << 0.0;
    QTest::newRow("4 GIF") << 4 << "gif" << QByteArray("GIF8") << "GIF" << 8.0;
    QTest::newRow("5 EMF") << 5 << "emf" << QByteArray("\x01\0\0\0", 4) << "" << 0.0;
    QTest::newRow("6 J2K") << 6 << "j2k" << QByteArray("\xFF\x4F\xFF\x51") << "J2K" << 0.0;
    QTest::newRow("7 PCX") << 7 << "pcx" << QByteArray("\x0A\x05\x01\x08") << "PCX" << 0.0;
    QTest::newRow("8 PNG") << 8 << "png" << QByteArray("\x89PNG\r\n\x1A\n") << "PNG" << 0.0;
    QTest::newRow("9 RAS") << 9 << "ras" << QByteArray("\x59\xA6\x6A\x95") << "SUN" << 0.0;
    QTest::newRow("10 TGA") << 10 << "tga" << QByteArray("\0\0\x02", 3) << "TGA" << 0.0;
    QTest::newRow("11 WMF") << 11 << "wmf" << QByteArray("\xD7\xCD\xC6\x9A") << "" << 0.0;
}

void TestImageFile::savesEachType()
{
    QFETCH(int, type);
    QFETCH(QString, extension);
    QFETCH(QByteArray, signature);
    QFETCH(QString, identifyFormat);
    QFETCH(double, maxMeanDiff);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const RasterImage image = MakeRaster();
    const QString path = dir.filePath(QStringLiteral("page.") + extension);
    QString error;
    QVERIFY2(SaveRasterImage(image, path, type, 90, &error), qPrintable(error));
    // The folder must hold only the target, so a save leaves no temporary file beside it.
    QCOMPARE(FolderEntries(dir.path()), QStringList{QFileInfo(path).fileName()});

    const QByteArray bytes = testutil::readFile(path);
    QVERIFY2(bytes.startsWith(signature), bytes.left(8).toHex().constData());

    if (!identifyFormat.isEmpty()) {
        // identify prints format, width and height, e.g. PNG 64 48 for the PNG row.
        const Run id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h\n"), path});
        QVERIFY2(id.exitCode == 0, id.err.constData());
        QCOMPARE(QString::fromLatin1(id.out).trimmed(), identifyFormat + QStringLiteral(" 64 48"));
        const QString problem = ComparePixels(image, PixelsByConvert(path), maxMeanDiff);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else if (type == ImageTypeEmf) {
        QByteArray pixels;
        QString problem = WalkEmf(bytes, image, &pixels);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        problem = ComparePixels(image, pixels, 0.0);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("own walk: ") + problem));
        const QString svg = dir.filePath(QStringLiteral("page.svg"));
        const Run conv = RunTool(QStringLiteral("emf2svg-conv"), {QStringLiteral("-i"), path, QStringLiteral("-o"), svg});
        QVERIFY2(conv.exitCode == 0, conv.err.constData());
        const QByteArray png = FirstSvgPng(testutil::readFile(svg));
        QVERIFY2(!png.isEmpty(), "emf2svg shows no image");
        problem = ComparePixels(image, PngPixelsByConvert(png), 0.0);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("emf2svg: ") + problem));
    } else {
        const QString problem = WalkWmf(bytes, image);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const Run conv = RunTool(QStringLiteral("wmf2svg"), {QStringLiteral("--inline"), QStringLiteral("-o"), dir.filePath(QStringLiteral("page.svg")), path});
        QVERIFY2(conv.exitCode == 0, conv.err.constData());
        const QByteArray png = FirstSvgPng(testutil::readFile(dir.filePath(QStringLiteral("page.svg"))));
        QVERIFY2(!png.isEmpty(), "wmf2svg shows no image");
        const QString pixelProblem = ComparePixels(image, PngPixelsByConvert(png), 0.0);
        QVERIFY2(pixelProblem.isEmpty(), qPrintable(QStringLiteral("wmf2svg: ") + pixelProblem));
    }
}

// ImageMagick turns an all-grey page into a greyscale file unless told
// otherwise; pages stay RGB whatever they show.
void TestImageFile::keepsGreyPagesInRgb()
{
    QTemporaryDir dir;
    const RasterImage grey = MakeGreyRaster();
    QString error;
    const QString png = dir.filePath(QStringLiteral("grey.png"));
    QVERIFY2(SaveRasterImage(grey, png, ImageTypePng, 75, &error), qPrintable(error));
    // The IHDR fields start at byte 16, after the 8-byte signature, chunk length and chunk type;
    // width and height take bytes 16 to 23, so 24 is the bit depth and 25 the colour type.
    const QByteArray pngBytes = testutil::readFile(png);
    QCOMPARE(int(pngBytes[25]), 2); // IHDR colour type: RGB
    QCOMPARE(int(pngBytes[24]), 8);

    const QString jpg = dir.filePath(QStringLiteral("grey.jpg"));
    QVERIFY2(SaveRasterImage(grey, jpg, ImageTypeJpeg, 75, &error), qPrintable(error));
    // The JPEG of the same grey page must report sRGB, not a grey colour space.
    const Run id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[colorspace]"), jpg});
    QCOMPARE(QString::fromLatin1(id.out), QStringLiteral("sRGB"));
}

// Quality changes the JPEG; a quality outside 1 to 100 means 100.
void TestImageFile::jpegQuality()
{
    QTemporaryDir dir;
    // 320 x 240 gives the encoder enough data for the quality to change the size.
    const RasterImage image = MakeRaster(320, 240);
    auto save = [&](int quality) {
        const QString path = dir.filePath(QStringLiteral("q%1.jpg").arg(quality));
        QString error;
        if (!SaveRasterImage(image, path, ImageTypeJpeg, quality, &error))
            qWarning() << error;
        return testutil::readFile(path);
    };
    const QByteArray q10 = save(10), q95 = save(95), q100 = save(100);
    QVERIFY(!q10.isEmpty() && !q95.isEmpty() && !q100.isEmpty());
    QVERIFY(q10.size() < q95.size());
    // Qualities 0 and 101 are outside 1 to 100 and must give byte for byte the file of quality
    // 100, so the output must not vary between runs.
    QCOMPARE(save(0), q100);
    QCOMPARE(save(101), q100);

    // The Quality field must have the same effect as the quality argument: its file equals the
    // quality-10 file.
    ImageFile control;
    control.Quality = 10;
    QVERIFY(control.Save(image, dir.filePath(QStringLiteral("control.jpg")), ImageTypeJpeg));
    QCOMPARE(testutil::readFile(dir.filePath(QStringLiteral("control.jpg"))), q10);
}

void TestImageFile::multiPageTiff_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<int>("bitsPerSample");
    // RLE and both CCITT schemes store 1 bit per sample, so those pages become black and white;
    // None and LZW keep 8-bit RGB.
    QTest::newRow("none") << int(TiffCompressionNone) << "None" << 8;
    QTest::newRow("LZW") << int(TiffCompressionLzw) << "LZW" << 8;
    QTest::newRow("RLE") << int(TiffCompressionRle) << "PackBits" << 1;
    QTest::newRow("CCITT3") << int(TiffCompressionCcitt3) << "CCITT Group 3" << 1;
    QTest::newRow("CCITT4") << int(TiffCompressionCcitt4) << "CCITT Group 4" << 1;
}

void TestImageFile::multiPageTiff()
{
    QFETCH(int, compression);
    QFETCH(QString, scheme);
    QFETCH(int, bitsPerSample);

    QTemporaryDir dir;
    // Three pages of different sizes; the second's 80 x 30 must appear in tiffinfo's output, and
    // each directory must carry the scheme, the bit depth and 150 dpi.
    const std::vector<RasterImage> pages{MakeRaster(), MakeRaster(80, 30), MakeRaster(33, 47)};
    const QString path = dir.filePath(QStringLiteral("pages.tif"));
    QString error;
    QVERIFY2(SaveMultiPageTiff(pages, path, compression, &error), qPrintable(error));

    const Run info = RunTool(QStringLiteral("tiffinfo"), {path});
    QCOMPARE(info.exitCode, 0);
    QCOMPARE(int(info.out.count("TIFF Directory at offset")), 3);
    // The newline makes the scheme match the rest of the line exactly, not just its start.
    QCOMPARE(int(info.out.count(QByteArray("Compression Scheme: " + scheme.toLatin1() + '\n'))), 3);
    QCOMPARE(int(info.out.count(QByteArray("Bits/Sample: " + QByteArray::number(bitsPerSample)))), 3);
    QVERIFY(info.out.contains("Image Width: 80 Image Length: 30"));
    QVERIFY(info.out.contains("Resolution: 150, 150 pixels/inch"));

    const QByteArray first = PixelsByConvert(path + QStringLiteral("[0]"));
    if (bitsPerSample == 8) {
        const QString problem = ComparePixels(pages[0], first, 0.0);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        // Black and white: the red block is dark, the yellow bottom right
        // corner light.
        QCOMPARE(first.size(), qsizetype(64 * 48 * 3));
        // (11*64+15)*3 is the red sample at the red block's centre (15, 11), which must turn
        // black; (47*64+63)*3 is pixel (63, 47), red 255, green 255, blue 96 in the source, which
        // must turn white.
        QCOMPARE(int(static_cast<std::uint8_t>(first[(11 * 64 + 15) * 3])), 0);
        QCOMPARE(int(static_cast<std::uint8_t>(first[(47 * 64 + 63) * 3])), 255);
    }
}

void TestImageFile::appendsTiffPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.tif"));
    const RasterImage first = MakeRaster();
    QString error;
    // The first append creates the file; the later ones add pages with their own compression, here
    // none and CCITT4 after LZW.
    QVERIFY2(AppendTiffPage(first, path, TiffCompressionLzw, &error), qPrintable(error));
    QCOMPARE(TiffPageCount(path), 1);
    QVERIFY2(AppendTiffPage(MakeRaster(20, 10), path, TiffCompressionNone, &error), qPrintable(error));
    QVERIFY2(AppendTiffPage(MakeRaster(30, 12), path, TiffCompressionCcitt4, &error), qPrintable(error));
    QCOMPARE(TiffPageCount(path), 3);
    // Appending leaves no temporary file beside the book.
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("book.tif")});
    QVERIFY(ComparePixels(first, PixelsByConvert(path + QStringLiteral("[0]")), 0.0).isEmpty());
    // [2] picks the third page, 30 x 12.
    const Run third = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path + QStringLiteral("[2]")});
    QCOMPARE(third.out, QByteArray("30 12"));

    // A file that is not a TIFF is left alone.
    const QString png = dir.filePath(QStringLiteral("picture.tif"));
    // PNG data under a .tif name, which AppendTiffPage must refuse by its content.
    QVERIFY(SaveRasterImage(first, png, ImageTypePng, 75));
    const QByteArray before = testutil::readFile(png);
    QVERIFY(!AppendTiffPage(first, png, TiffCompressionNone, &error));
    QVERIFY2(error.contains(QStringLiteral("not a TIFF")), qPrintable(error));
    QCOMPARE(testutil::readFile(png), before);
}

void TestImageFile::tiffWriterWithoutCommitLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stream.tif"));
    {
        // The writer is destroyed at the end of this block without commit, which must leave
        // nothing at the path, neither the TIFF nor a temporary file.
        TiffPageWriter writer;
        QVERIFY(writer.open(path, TiffCompressionLzw));
        QVERIFY(writer.addPage(MakeRaster()));
        QVERIFY(writer.addPage(MakeRaster()));
        QCOMPARE(writer.pageCount(), 2);
    }
    QVERIFY(FolderEntries(dir.path()).isEmpty());

    TiffPageWriter empty;
    QVERIFY(empty.open(path, TiffCompressionNone));
    QString error;
    // A commit with no page added fails with a reason.
    QVERIFY(!empty.commit(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(FolderEntries(dir.path()).isEmpty());

    // A bad page ends the file: no half-made TIFF under the name.
    TiffPageWriter broken;
    QVERIFY(broken.open(path, TiffCompressionNone));
    QVERIFY(broken.addPage(MakeRaster()));
    RasterImage bad = MakeRaster();
    // One byte short of width*height*3 makes addPage fail; commit then fails too, and not even the
    // first good page is kept.
    bad.rgb.pop_back();
    QVERIFY(!broken.addPage(bad, &error));
    QVERIFY(!broken.commit());
    QVERIFY(FolderEntries(dir.path()).isEmpty());
}

void TestImageFile::refusesBadInput_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<RasterImage>("image");
    QTest::addColumn<QString>("message");

    RasterImage shortBuffer = MakeRaster();
    // Three bytes short: exactly one pixel missing.
    shortBuffer.rgb.resize(shortBuffer.rgb.size() - 3);
    RasterImage noPixels;
    // 40000 exceeds the 32767 limit named in the message.
    RasterImage tooWideForWmf = MakeRaster(40000, 1);

    QTest::newRow("missing folder, PNG") << 8 << "no/such/folder/a.png" << MakeRaster() << "Output folder does not exist";
    QTest::newRow("missing folder, EMF") << 5 << "no/such/folder/a.emf" << MakeRaster() << "Output folder does not exist";
    QTest::newRow("missing folder, TIFF") << 3 << "no/such/folder/a.tif" << MakeRaster() << "Output folder does not exist";
    // Types outside 1 to 11 are unknown, 12 included.
    QTest::newRow("type 0") << 0 << "a.png" << MakeRaster() << "Unknown image type: 0";
    QTest::newRow("type 12 (PDF)") << 12 << "a.pdf" << MakeRaster() << "Unknown image type: 12";
    QTest::newRow("type -1") << -1 << "a.png" << MakeRaster() << "Unknown image type: -1";
    QTest::newRow("buffer too short") << 8 << "a.png" << shortBuffer << "buffer";
    QTest::newRow("no pixels") << 2 << "a.bmp" << noPixels << "no pixels";
    QTest::newRow("WMF wider than 32767") << 11 << "a.wmf" << tooWideForWmf << "too large for a WMF";
    // sub is created by the test function, so this path names an existing folder.
    QTest::newRow("path is a folder") << 2 << "sub" << MakeRaster() << "is a folder";
}

void TestImageFile::refusesBadInput()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(RasterImage, image);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QString error;
    QVERIFY(!SaveRasterImage(image, dir.filePath(file), type, 75, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // Only sub may remain: no output and no temporary file for any rejected input.
    QCOMPARE(FolderEntries(dir.path()), QStringList{QStringLiteral("sub")});
    // The same input must also fail when the caller passes no error string.
    QVERIFY(!SaveRasterImage(image, dir.filePath(file), type, 75, nullptr));
}

// A save that fails leaves an existing file as it was, and no leftovers.
void TestImageFile::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.wmf"));
    QVERIFY(testutil::writeFile(path, "old content"));
    QString error;
    // A WMF too wide is refused, and the file already at the path keeps its content.
    QVERIFY(!SaveRasterImage(MakeRaster(40000, 1), path, ImageTypeWmf, 75, &error));
    QCOMPARE(testutil::readFile(path), QByteArray("old content"));

    const QString tif = dir.filePath(QStringLiteral("pages.tif"));
    QVERIFY(testutil::writeFile(tif, "old content"));
    RasterImage bad = MakeRaster();
    bad.rgb.clear();
    // A bad second page, or the unknown compression 7, leaves the old TIFF as it was.
    QVERIFY(!SaveMultiPageTiff({MakeRaster(), bad}, tif, TiffCompressionLzw, &error));
    QVERIFY(!SaveMultiPageTiff({MakeRaster()}, tif, 7, &error));
    QVERIFY2(error.contains(QStringLiteral("Unknown TIFF compression")), qPrintable(error));
    QCOMPARE(testutil::readFile(tif), QByteArray("old content"));
    // Only page.wmf and pages.tif: the three failed saves left no temporary files.
    QCOMPARE(FolderEntries(dir.path()).size(), 2);
}

// A FIFO where the image goes is not replaced by a file, nor read from
// when a page is added to it: the save fails at once with that reason.
void TestImageFile::leavesWhatIsNotAFileAlone_data()
{
    QTest::addColumn<int>("type"); // 0: a multi-page TIFF, -1: a page added to a TIFF
    // Every single-image type from 1 to 11, plus the two TIFF-building calls.
    for (int type = 1; type <= 11; ++type)
        QTest::addRow("type %d", type) << type;
    QTest::newRow("multi-page TIFF") << 0;
    QTest::newRow("page added to a TIFF") << -1;
}

void TestImageFile::leavesWhatIsNotAFileAlone()
{
    QFETCH(int, type);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("page"));
    // With nothing on the other end, a blocking open of a FIFO for reading or writing waits, so a
    // save that opened it would hang rather than fail.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QString error;
    const bool saved = type > 0   ? SaveRasterImage(MakeRaster(), fifo, type, 75, &error)
                       : type == 0 ? SaveMultiPageTiff({MakeRaster(), MakeRaster()}, fifo, TiffCompressionLzw, &error)
                                   : AppendTiffPage(MakeRaster(), fifo, TiffCompressionLzw, &error);
    QVERIFY(!saved);
    // The message must be exactly this for every kind of save.
    QCOMPARE(error, QStringLiteral("Unable to write %1: not a regular file").arg(fifo));
    struct stat st {};
    // lstat, not stat, so the entry itself must still be the FIFO and not a file or link put in
    // its place.
    QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    // QDir::System is needed for a FIFO to be listed; the folder must hold nothing else.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("page")});
}

void TestImageFile::replacingKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.png"));
    QVERIFY(testutil::writeFile(path, "old content"));
    // The mode set on the old file must carry over to the new one, and with a single entry left no
    // temporary file remains.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QVERIFY(SaveRasterImage(MakeRaster(), path, ImageTypePng, 75));
    QVERIFY(testutil::readFile(path).startsWith("\x89PNG"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // The mask keeps the permission bits and drops the file type.
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(FolderEntries(dir.path()).size(), 1);
}

void TestImageFile::loadsWhatItWrote_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("keepsDpi");
    // RAS, TGA and J2K do not keep the resolution, so it is not checked for them.
    QTest::newRow("BMP") << int(ImageTypeBmp) << true;
    QTest::newRow("TIFF") << int(ImageTypeTiff) << true;
    QTest::newRow("PNG") << int(ImageTypePng) << true;
    QTest::newRow("PCX") << int(ImageTypePcx) << true;
    QTest::newRow("RAS") << int(ImageTypeRas) << false;
    QTest::newRow("TGA") << int(ImageTypeTga) << false;
    QTest::newRow("J2K") << int(ImageTypeJ2k) << false;
}

void TestImageFile::loadsWhatItWrote()
{
    QFETCH(int, type);
    QFETCH(bool, keepsDpi);
    QTemporaryDir dir;
    const RasterImage image = MakeRaster();
    // No extension, so loading must go by the data.
    const QString path = dir.filePath(QStringLiteral("page"));
    QVERIFY(SaveRasterImage(image, path, type, 75));
    RasterImage loaded;
    QString error;
    QVERIFY2(LoadRasterImage(path, loaded, &error), qPrintable(error));
    QCOMPARE(loaded.width, image.width);
    QCOMPARE(loaded.height, image.height);
    // Pixels must match byte for byte; every format here is lossless.
    QVERIFY(loaded.rgb == image.rgb);
    if (keepsDpi) {
        QCOMPARE(loaded.dpiX, 150);
        QCOMPARE(loaded.dpiY, 150);
    }
}

// The program re-saves a page file under the same name; what counts is the
// data, not the name. Files that are no image, or missing, are errors.
void TestImageFile::loadsByContentNotName()
{
    QTemporaryDir dir;
    const RasterImage image = MakeRaster();
    const QString path = dir.filePath(QStringLiteral("page[1].png"));
    QVERIFY(SaveRasterImage(image, path, ImageTypeBmp, 75)); // BMP data, PNG name
    RasterImage loaded;
    QString error;
    QVERIFY2(LoadRasterImage(path, loaded, &error), qPrintable(error));
    QVERIFY(loaded.rgb == image.rgb);

    // Re-saved in place as the wanted type.
    QVERIFY2(SaveRasterImage(loaded, path, ImageTypePng, 75, &error), qPrintable(error));
    QVERIFY(testutil::readFile(path).startsWith("\x89PNG"));

    // First page of a multi-page TIFF.
    const QString tif = dir.filePath(QStringLiteral("pages.tif"));
    QVERIFY(SaveMultiPageTiff({MakeRaster(20, 10), MakeRaster()}, tif, TiffCompressionLzw));
    // A multi-page TIFF loads its first page: 20 wide, not the 64 of the second.
    QVERIFY(LoadRasterImage(tif, loaded, &error));
    QCOMPARE(loaded.width, 20);

    const QString text = dir.filePath(QStringLiteral("notes.bmp"));
    QVERIFY(testutil::writeFile(text, "just some text, no picture at all"));
    QVERIFY(!LoadRasterImage(text, loaded, &error));
    QVERIFY2(error.contains(QStringLiteral("not an image")), qPrintable(error));
    QVERIFY(!LoadRasterImage(dir.filePath(QStringLiteral("missing.bmp")), loaded, &error));
    QVERIFY(!error.isEmpty());
    const QString empty = dir.filePath(QStringLiteral("empty.bmp"));
    QVERIFY(testutil::writeFile(empty, QByteArray()));
    QVERIFY(!LoadRasterImage(empty, loaded, &error));
    QVERIFY(loaded.width == 20); // failures leave the caller's raster alone

    // A truncated file is an error, not a crash.
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QVERIFY(SaveRasterImage(image, cut, ImageTypePng, 75));
    // Keeps only the first 60 bytes of the PNG.
    QVERIFY(testutil::writeFile(cut, testutil::readFile(cut).left(60)));
    QVERIFY(!LoadRasterImage(cut, loaded, &error));
}

// Our own reader takes 24-bit bitmaps stored either way up; other kinds
// (palette, 32-bit) go to ImageMagick.
void TestImageFile::loadsOtherBmpLayouts()
{
    QTemporaryDir dir;
    const RasterImage image = MakeRaster();
    const QString path = dir.filePath(QStringLiteral("page.bmp"));
    QVERIFY(SaveRasterImage(image, path, ImageTypeBmp, 75));
    QByteArray bytes = testutil::readFile(path);
    // A 24-bit BMP from SaveRasterImage has its pixels at byte 54 and, at 64 pixels wide, rows of
    // 192 bytes with no padding.
    const qsizetype bits = 54, stride = 64 * 3;
    QByteArray topDown = bytes.left(bits);
    // Stored rows are reversed, so the top row comes first.
    for (int y = 47; y >= 0; --y)
        topDown += bytes.mid(bits + y * stride, stride);
    const qint32 negative = -48;
    // The height field at byte 22 set to -48 marks the rows as top-down; the four bytes are copied
    // in the machine's own byte order.
    topDown.replace(22, 4, QByteArray(reinterpret_cast<const char*>(&negative), 4));
    QVERIFY(testutil::writeFile(path, topDown));
    RasterImage loaded;
    QString error;
    QVERIFY2(LoadRasterImage(path, loaded, &error), qPrintable(error));
    QVERIFY(loaded.rgb == image.rgb);

    // A bitmap whose header promises more pixels than the file holds.
    QVERIFY(testutil::writeFile(path, topDown.left(topDown.size() / 2)));
    QVERIFY(!LoadRasterImage(path, loaded, &error));

    const QString palette = dir.filePath(QStringLiteral("palette.bmp"));
    // BMP3 with -type Palette makes a palette bitmap; its bits-per-pixel field at byte 28 must be
    // below 24, so the load takes the ImageMagick path.
    QCOMPARE(RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("5x3"), QStringLiteral("xc:blue"), QStringLiteral("-type"), QStringLiteral("Palette"), QStringLiteral("BMP3:") + palette}).exitCode, 0);
    QVERIFY(int(testutil::readFile(palette)[28]) < 24);
    QVERIFY2(LoadRasterImage(palette, loaded, &error), qPrintable(error));
    QCOMPARE(loaded.width, 5);
    // The first pixel of the blue image must come back as 0, 0, 255.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(loaded.rgb.data()), 3), QByteArray("\0\0\xFF", 3));
}

void TestImageFile::loadFlattensTransparency()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alpha.png"));
    // A 4 x 2 fully transparent PNG with one opaque black pixel at 0,0.
    const Run made = RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("4x2"), QStringLiteral("xc:none"), QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-draw"), QStringLiteral("point 0,0"), QStringLiteral("PNG32:") + path});
    QCOMPARE(made.exitCode, 0);
    RasterImage loaded;
    QString error;
    QVERIFY2(LoadRasterImage(path, loaded, &error), qPrintable(error));
    QCOMPARE(loaded.rgb.size(), std::size_t(4 * 2 * 3));
    // The opaque pixel stays black while transparent ones become white: byte 3 is the red of pixel
    // (1,0), byte 23 the blue of the last pixel.
    QCOMPARE(int(loaded.rgb[0]), 0);
    QCOMPARE(int(loaded.rgb[3]), 255);
    QCOMPARE(int(loaded.rgb[23]), 255);

    // Greyscale files come back as RGB triples.
    const QString grey = dir.filePath(QStringLiteral("grey.png"));
    // gray50 stored as a one-channel file.
    QCOMPARE(RunTool(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("3x1"), QStringLiteral("xc:gray50"), QStringLiteral("-type"), QStringLiteral("Grayscale"), grey}).exitCode, 0);
    QVERIFY2(LoadRasterImage(grey, loaded, &error), qPrintable(error));
    QCOMPARE(loaded.rgb.size(), std::size_t(9));
    // Bytes 3 and 4 are the red and green of the second pixel: equal, and near the middle of 0 to
    // 255.
    QCOMPARE(int(loaded.rgb[4]), int(loaded.rgb[3]));
    QVERIFY(loaded.rgb[4] > 100 && loaded.rgb[4] < 160);
}

// The rasteriser may encode pages on several threads at once.
void TestImageFile::savesFromSeveralThreads()
{
    QTemporaryDir dir;
    const RasterImage image = MakeRaster(200, 150);
    // Six types, one per thread; each thread saves four files named t<thread>-<index> with no
    // extension.
    const int types[] = {ImageTypePng, ImageTypeJpeg, ImageTypeTiff, ImageTypeGif, ImageTypeBmp, ImageTypeJ2k};
    std::vector<std::thread> threads;
    // Each thread counts failures in its own slot, so no counter is shared.
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                if (!SaveRasterImage(image, dir.filePath(QStringLiteral("t%1-%2").arg(t).arg(i)), types[t], 80))
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    QCOMPARE(failures, std::vector<int>(6, 0));
    // Four files from each of six threads.
    QCOMPARE(FolderEntries(dir.path()).size(), 24);
    for (int t = 0; t < 6; ++t) {
        // The last file of each thread must read back as 200 x 150.
        const Run id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), dir.filePath(QStringLiteral("t%1-3").arg(t))});
        QCOMPARE(id.out, QByteArray("200 150"));
    }
}

// A large page written on the threads a caller lends comes back pixel for
// pixel, without a complaint of the reader, at about the size one thread
// writes.
void TestImageFile::largePngOnLentThreads_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("a page") << 1600 << 1200;
    QTest::newRow("a strip") << 16000 << 100;
}

void TestImageFile::largePngOnLentThreads()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QTemporaryDir dir;
    const RasterImage image = MakeRaster(width, height);
    const QString alone = dir.filePath(QStringLiteral("alone.png"));
    const QString lent = dir.filePath(QStringLiteral("lent.png"));
    QString error;
    QVERIFY2(SaveRasterImage(image, alone, ImageTypePng, 75, &error), qPrintable(error));
    {
        // Saves made while this object exists use the four threads it lends; it is destroyed
        // before the files are read.
        const EncodingThreads threads(4);
        QVERIFY2(SaveRasterImage(image, lent, ImageTypePng, 75, &error), qPrintable(error));
    }
    for (const QString& file : {alone, lent}) {
        const Run read = RunTool(QStringLiteral("convert"), {file, QStringLiteral("-depth"), QStringLiteral("8"),
                                                             QStringLiteral("rgb:-")});
        // Any text on the reader's stderr fails the row, not only a bad exit code.
        QVERIFY2(read.exitCode == 0 && read.err.isEmpty(), read.err.constData());
        const QString problem = ComparePixels(image, read.out, 0.0);
        QVERIFY2(problem.isEmpty(), qPrintable(file + u' ' + problem));
    }
    // The file written on lent threads must be between 0.8 and 1.25 times the size of the one
    // written alone.
    const double ratio = double(QFileInfo(lent).size()) / double(QFileInfo(alone).size());
    QVERIFY2(ratio > 0.8 && ratio < 1.25, qPrintable(QString::number(ratio)));
}

// A page that ImageMagick would need more memory for than it is given fails
// with its reason and leaves no file, neither at the target nor among its
// temporary files (in the program's own folder); given enough, the same
// page is saved whole.
void TestImageFile::imageMagickKeepsToItsMemory()
{
    QTemporaryDir dir;
    // 4 million pixels: 32 MB in ImageMagick's pixel cache.
    const RasterImage image = MakeRaster(2000, 2000);
    // Each type is first refused under 8 MB, then saved under 1 GB.
    for (const auto& [type, extension] : {std::pair{ImageTypeGif, "gif"}, std::pair{ImageTypeJ2k, "j2k"},
                                          std::pair{ImageTypeTga, "tga"}}) {
        const QString path = dir.filePath(QStringLiteral("page.") + QLatin1String(extension));
        SetImageWriterMemory(std::size_t{8} << 20);
        QString error;
        QVERIFY2(!SaveRasterImage(image, path, type, 75, &error), extension);
        QVERIFY2(error.startsWith(QStringLiteral("Unable to save %1 as ").arg(path)), qPrintable(error));
        // The failed save leaves nothing in the output folder.
        QCOMPARE(FolderEntries(dir.path()), QStringList{});
        // The process has exactly one ImageMagick temporary folder, and after the failure it holds
        // only the owner marker.
        const QStringList folders = OwnedTempFoldersOfThisProcess(QStringLiteral("magick"));
        QCOMPARE(folders.size(), 1);
        QCOMPARE(FolderEntries(folders[0]), QStringList{kOwnerMarkerName});

        SetImageWriterMemory(std::size_t{1} << 30);
        QVERIFY2(SaveRasterImage(image, path, type, 75, &error), qPrintable(error));
        const Run id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
        QCOMPARE(QString::fromLatin1(id.out), QStringLiteral("2000 2000"));
        // Removed so the next type starts with an empty output folder.
        QVERIFY(QFile::remove(path));
    }
}

// What ImageMagick takes in memory, mapped and on disk adds up to no more
// than it is given: a GIF page of a million pixels, whose two pixel caches
// (the page's, 8 MB, and its copy reduced to 256 colours) come to some
// 18 MB, is refused with 12 MB, each of the two fitting in it alone, and
// saved with 24 MB.
void TestImageFile::imageMagickTakesNoMoreInAllThanItIsGiven()
{
    QTemporaryDir dir;
    const RasterImage image = MakeRaster(1000, 1000);
    const QString path = dir.filePath(QStringLiteral("page.gif"));
    QString error;
    // 12 MB holds either cache alone but not both at once, so the save must fail.
    SetImageWriterMemory(std::size_t{12} << 20);
    QVERIFY(!SaveRasterImage(image, path, ImageTypeGif, 75, &error));
    QCOMPARE(FolderEntries(dir.path()), QStringList{});
    SetImageWriterMemory(std::size_t{24} << 20);
    QVERIFY2(SaveRasterImage(image, path, ImageTypeGif, 75, &error), qPrintable(error));
    const Run id = RunTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path});
    QCOMPARE(QString::fromLatin1(id.out), QStringLiteral("1000 1000"));
    // The limit goes back to 1 GB so it does not hold back anything run afterwards.
    SetImageWriterMemory(std::size_t{1} << 30);
}

QTEST_GUILESS_MAIN(TestImageFile)
#include "test_imagefile.moc"
