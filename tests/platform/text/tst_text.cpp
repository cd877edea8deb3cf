#include "support/TestSupport.h"

class TestText : public QObject
{
    Q_OBJECT
private slots:
    void smoke() { QVERIFY(true); }
};

VORN_TEST_MAIN(TestText)
#include "tst_text.moc"
