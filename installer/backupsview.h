#pragma once
// The backups of one program in the local folder, newest first, with a way to restore one.

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class TBackupsfm : public QDialog
{
    Q_OBJECT

public:
    TBackupsfm(const QString &localFolder, const QString &name, QWidget *parent = nullptr);

    void FillBackups();
    void RestorebtnClick();

private:
    QString pLocal;
    QString pName;
    QTreeWidget *Backupslv = nullptr;
    QLabel *Emptylab = nullptr;
    QPushButton *Restorebtn = nullptr;
};
