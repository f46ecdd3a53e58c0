/*
 * Puts the program's icon in the notification area with Qt and prepares the picture it shows. Menu
 * choices and clicks on the icon go out through the AcoesBandeja callbacks, so nothing here knows
 * the main window. The picture comes from the logo file, or is drawn in code when that yields no
 * image.
 */
#include "gui/comum/bandeja.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace arbenta::gui {

namespace {

class BandejaQt : public Bandeja {
public:
    BandejaQt(const QImage& imagem, AcoesBandeja acoes) : acoes_(std::move(acoes)) {
        // Checked before the menu and the icon are set up, so a failure leaves nothing on screen.
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            throw std::runtime_error("a área de notificação não está disponível");
        }
        auto* mostrar = menu_.addAction(QStringLiteral("📋 Mostrar Janela"));
        menu_.setDefaultAction(mostrar);
        menu_.addAction(QString(20, QChar(0x2500)));  // divider: a plain item with no action
        auto* fechar = menu_.addAction(QStringLiteral("❌ Fechar Sistema"));
        QObject::connect(mostrar, &QAction::triggered, [this] { acoes_.mostrar_janela(); });
        QObject::connect(fechar, &QAction::triggered, [this] { acoes_.fechar_sistema_tray(); });

        icone_.setIcon(QIcon(QPixmap::fromImage(imagem)));
        icone_.setToolTip(QString::fromUtf8(BANDEJA_DICA));
        icone_.setContextMenu(&menu_);
        QObject::connect(&icone_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
            // Other reasons, such as the right click that opens the menu, must not bring the
            // window up.
            if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) acoes_.mostrar_janela();
        });
        icone_.show();
    }

    void mostrar_notificacao(const QString& titulo, const QString& mensagem) override {
        icone_.showMessage(titulo, mensagem, QSystemTrayIcon::Information, 5000);
    }

    void parar() override { icone_.hide(); }

private:
    AcoesBandeja acoes_;
    QMenu menu_;
    // Declared last so that it is destroyed first: setContextMenu takes no ownership, and both the
    // icon and the menu call into acoes_.
    QSystemTrayIcon icone_;
};

}  // namespace

std::unique_ptr<Bandeja> criar_bandeja_qt(const QImage& imagem, AcoesBandeja acoes) {
    return std::make_unique<BandejaQt>(imagem, std::move(acoes));
}

QImage desenhar_imagem_bandeja() {
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(QColor(QStringLiteral("#2c3e50")));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#3498db")));
    p.drawEllipse(QRectF(10, 10, 44, 44));
    p.setPen(Qt::white);
    p.drawText(QRect(20, 20, 44, 44), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("QV"));
    // Painting ends before the image is handed to the caller.
    p.end();
    return img;
}

QImage criar_imagem_bandeja(const QString& caminho_logo) {
    if (!caminho_logo.isEmpty() && QFile::exists(caminho_logo)) {
        // An .ico holds several sizes: the largest one is scaled down.
        QImage logo;
        QImageReader leitor(caminho_logo);
        do {
            const QImage img = leitor.read();
            // Compares areas: with sizes 16x16, 48x48 and 32x32, 2304 beats 256 and 1024 does not
            // replace it. A null logo counts as 0, so the first readable image is taken.
            if (!img.isNull() && img.width() * img.height() > logo.width() * logo.height()) logo = img;
        } while (leitor.jumpToNextImage());
        // The aspect ratio is ignored, so a logo that is not square is stretched to fill 64x64.
        if (!logo.isNull()) return logo.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return desenhar_imagem_bandeja();
}

}  // namespace arbenta::gui
