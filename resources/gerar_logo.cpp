// Draws the program's icon and writes it as logo.ico: the dark ground "#2c3e50", a disc in
// "#3498db" and "QV" in white, at 16, 32, 48 and 256 pixels. The three small images are 32-bit
// bitmaps (what every Windows version and resource compiler reads), the 256-pixel one is PNG.
//
//   gerar_logo <file.ico>        (runs on Qt's offscreen platform; no display needed)
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The fallback tray image, scaled: on 64 pixels the disc spans 10 to 54. The smallest image gets
// a wider disc and heavier letters so that "QV" still reads at 16 pixels.
QImage desenhar(int lado) {
    QImage img(lado, lado, QImage::Format_ARGB32);
    img.fill(QColor(QStringLiteral("#2c3e50")));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double margem = lado <= 16 ? 0.5 : lado * 10.0 / 64.0;
    const QRectF disco(margem, margem, lado - 2 * margem, lado - 2 * margem);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#3498db")));
    p.drawEllipse(disco);

    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setStyleHint(QFont::SansSerif);
    fonte.setWeight(QFont::Black);
    fonte.setPixelSize(1000);
    QPainterPath texto;
    texto.addText(0, 0, fonte, QStringLiteral("QV"));
    // The letters fill about 62% of the disc's width, centred on it.
    const QRectF caixa = texto.boundingRect();
    const double escala = disco.width() * (lado <= 16 ? 0.78 : 0.62) / caixa.width();
    QTransform t;
    t.translate(disco.center().x(), disco.center().y());
    t.scale(escala, escala);
    t.translate(-caixa.center().x(), -caixa.center().y());
    p.setBrush(Qt::white);
    p.drawPath(t.map(texto));
    p.end();
    return img;
}

void escrever16(QByteArray& b, std::uint16_t v) {
    const std::uint16_t le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 2);
}

void escrever32(QByteArray& b, std::uint32_t v) {
    const std::uint32_t le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}

// A 32-bit DIB as ICO holds it: the header with twice the height (image and mask), the rows
// bottom-up in BGRA, then the 1-bit AND mask (all zeros: the alpha channel decides).
QByteArray como_bitmap(const QImage& origem) {
    const QImage img = origem.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    const int linha_mascara = ((w + 31) / 32) * 4;
    QByteArray b;
    escrever32(b, 40);
    escrever32(b, static_cast<std::uint32_t>(w));
    escrever32(b, static_cast<std::uint32_t>(2 * h));
    escrever16(b, 1);
    escrever16(b, 32);
    escrever32(b, 0);
    escrever32(b, static_cast<std::uint32_t>(w * h * 4 + linha_mascara * h));
    for (int i = 0; i < 4; ++i) escrever32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = linha[x];
            b.append(static_cast<char>(qBlue(c)));
            b.append(static_cast<char>(qGreen(c)));
            b.append(static_cast<char>(qRed(c)));
            b.append(static_cast<char>(qAlpha(c)));
        }
    }
    b.append(QByteArray(linha_mascara * h, '\0'));
    return b;
}

QByteArray como_png(const QImage& img) {
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: gerar_logo <arquivo.ico>\n");
        return 2;
    }
    const std::vector<int> lados = {16, 32, 48, 256};
    std::vector<QByteArray> imagens;
    for (int lado : lados) imagens.push_back(lado >= 256 ? como_png(desenhar(lado)) : como_bitmap(desenhar(lado)));

    QByteArray ico;
    escrever16(ico, 0);  // reserved
    escrever16(ico, 1);  // icon
    escrever16(ico, static_cast<std::uint16_t>(lados.size()));
    std::uint32_t posicao = static_cast<std::uint32_t>(6 + 16 * lados.size());
    for (std::size_t i = 0; i < lados.size(); ++i) {
        const char lado = static_cast<char>(lados[i] >= 256 ? 0 : lados[i]);  // 0 stands for 256
        ico.append(lado);
        ico.append(lado);
        ico.append('\0');  // no palette
        ico.append('\0');
        escrever16(ico, 1);   // planes
        escrever16(ico, 32);  // bits per pixel
        escrever32(ico, static_cast<std::uint32_t>(imagens[i].size()));
        escrever32(ico, posicao);
        posicao += static_cast<std::uint32_t>(imagens[i].size());
    }
    for (const QByteArray& b : imagens) ico.append(b);

    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly) || f.write(ico) != ico.size()) {
        std::fprintf(stderr, "não foi possível gravar %s\n", argv[1]);
        return 1;
    }
    return 0;
}
