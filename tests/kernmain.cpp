#include <QCoreApplication>
#include <gtest/gtest.h>

// The logic is tested without a display or a widget library.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
